// Emulated conventional memory: one contiguous area from which blocks are
// handed out upward, each starting where the previous one ended, the way the
// old run-time's heap did. Nothing is ever freed.
#pragma once

#include <vector>

#include "platform/Platform.h"

class ConventionalMemory {
 public:
  // The area starts at paragraph 1000h and may reach up to A000h, the end of
  // the 640 KB of conventional memory.
  static constexpr U16 BaseSegment = 0x1000;
  static constexpr U32 MaximumSize = (0xA000 - BaseSegment) * 16;
  static constexpr U32 DefaultSize = MaximumSize;

  explicit ConventionalMemory(U32 Size = DefaultSize);

  // Sizes are rounded up to a multiple of 8 bytes. Pointers are normalised:
  // the offset stays below 16.
  bool Request(U16 Size, MemoryBlock& Block);

 private:
  // The area in whole cache lines, so that the blocks' host addresses are
  // aligned as their offsets in the area are: the frame buffer's rows are
  // then written in aligned vectors.
  struct alignas(64) Line {
    U8 Bytes[64];
  };
  std::vector<Line> Area;
  U32 AreaSize;
  U32 Top = 0;
};
