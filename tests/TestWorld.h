// Programs for tests: one started up exactly as the fly-over starts, and a
// bare one whose maps and frame buffer the test fills itself.
#pragma once

#include <vector>

#include "TestMachine.h"
#include "host/capture/Crc.h"
#include "shell/Startup.h"

// A program after the whole start-up, ready for its first frame.
struct StartedProgram {
  StartedProgram() : P(Machine) { StartUp(P); }
  TestMachine Machine;
  Program P;
};

// A program with zeroed maps and frame buffer of its own and built tables,
// for tests that set up the cells they look at.
struct BareProgram {
  BareProgram();
  U8& Height(int Row, int Column) { return Heights[static_cast<std::size_t>(Row * 256 + Column)]; }
  U8& Colour(int Row, int Column) { return Colours[static_cast<std::size_t>(Row * 256 + Column)]; }
  U8 Pixel(int Row, int Column) const {
    return Frame[static_cast<std::size_t>(Row * ScreenWidth + Column)];
  }
  TestMachine Machine;
  Program P;
  std::vector<U8> Heights = std::vector<U8>(MapBytes);
  std::vector<U8> Colours = std::vector<U8>(MapBytes);
  std::vector<U8> Frame = std::vector<U8>(ScreenBytes);
};

inline U32 MapCrc(const U8* Map) { return Crc32(Map, MapBytes); }
