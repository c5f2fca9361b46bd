// The machine the program runs on: display, keyboard, mouse, memory,
// standard output and process exit. The core reaches the outside world only
// through this interface; each backend (window, headless, ...) implements it.
#pragma once

#include <cstddef>
#include <optional>

#include "base/Arithmetic.h"

constexpr U8 GraphicsMode = 0x13;  // 320 x 200, 256 colours
constexpr U8 TextMode = 0x03;      // 80 x 25 colour text
constexpr int ScreenWidth = 320;
constexpr int ScreenHeight = 200;
constexpr int ScreenBytes = ScreenWidth * ScreenHeight;

// A block of conventional memory: its real-mode address (segment and
// offset) and where its bytes live on this machine.
struct MemoryBlock {
  U16 Segment = 0;
  U16 Offset = 0;
  U8* Bytes = nullptr;
};

// What a backend learns of each presented frame, for traces and pictures:
// everything the frame's picture depends on, so that a second view can draw
// the same scene its own way.
struct PresentedFrame {
  U32 Number = 0;  // 1 for the first frame
  I16 Heading = 0;
  I32 PosX = 0;  // Fixed16
  I32 PosY = 0;  // Fixed16
  I16 CameraAltitude = 0;
  I16 BallAltitude = 0;
  U16 BallPhase = 0;
  I32 BallX = 0;  // Fixed16, the ball's ground point
  I32 BallY = 0;
  I16 HalfWidth = 0;  // the presented window, columns either side of the middle
  bool LowDetail = false;
  const U8* FrameBuffer = nullptr;  // ScreenBytes bytes
  const U8* VideoMemory = nullptr;  // ScreenBytes bytes, as presented
};

// Thrown by ExitProcess so that every backend unwinds and closes what it
// opened; the entry point turns it into the process exit code.
struct ProcessExit {
  int Code;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Display. Mode 13h shows VideoMemory through the palette, cleared to 0,
  // with the adapter's default palette; mode 03h returns to text. Once mode
  // 13h is set, an interrupt from outside closes the display before the
  // process ends; before it, the process ends at once.
  virtual void SetVideoMode(U8 Mode) = 0;
  virtual void StartPaletteWrite(U8 Index) = 0;
  virtual void WritePaletteComponent(U8 Value) = 0;
  virtual U8* VideoMemory() = 0;  // ScreenBytes bytes

  // The frame loop is about to draw frame Number, and has just presented
  // one. The window shows and paces here; headless runs advance their
  // script and write traces.
  virtual void BeginFrame(U32 Number) = 0;
  virtual void FramePresented(const PresentedFrame& Frame) = 0;

  // Keyboard buffer: a keystroke is (scan code << 8) | character code.
  // ReadKeystroke removes the oldest one, waiting while the buffer is empty.
  virtual bool KeyWaiting() = 0;
  virtual U16 ReadKeystroke() = 0;

  // Mouse driver: 0xFFFF when present, 0 when not; motion in mickeys since
  // the last read, cleared by the read.
  virtual U16 ResetMouse() = 0;
  virtual void ReadMouseMotion(I16& DX, I16& DY) = 0;

  // Memory: a block of Size bytes placed right after the previous one, or
  // false when the memory is exhausted.
  virtual bool RequestMemory(U16 Size, MemoryBlock& Block) = 0;

  // Standard output. Returns 0, or the error number of a failed write.
  virtual int WriteStandardOutput(const char* Text, std::size_t Length) = 0;
  // Standard error, for the copy of a failure that standard output lost.
  virtual void WriteStandardError(const char* Text, std::size_t Length) = 0;

  // Every backend unwinds to the entry point, closing what it opened.
  [[noreturn]] void ExitProcess(int Code) { throw ProcessExit{Code}; }
};

// Runs Step: the exit code with which it ended the process, or nothing when
// it returned. The one place where an exit is caught.
template <typename Step>
std::optional<int> ExitCodeOf(Step&& Run) {
  try {
    Run();
  } catch (const ProcessExit& Exit) {
    return Exit.Code;
  }
  return std::nullopt;
}
