// The run-time error line that ends the process when start-up cannot go on:
// "Runtime error N at SSSS:OOOO." and a line end on standard output, N also
// being the exit code.
#pragma once

#include "state/Program.h"

// Where a failed request was made, shown as segment:offset. Segment 1 is the
// shell, segment 2 world building; the offset tells the request apart.
struct CodeLocation {
  U16 Segment;
  U16 Offset;
};

namespace Location {
constexpr CodeLocation HeightBlockA{1, 1};
constexpr CodeLocation HeightBlockB{1, 2};
constexpr CodeLocation ColourBlockA{1, 3};
constexpr CodeLocation ColourBlockB{1, 4};
constexpr CodeLocation FrameBuffer{1, 5};
constexpr CodeLocation ProgressDot{2, 1};
}  // namespace Location

constexpr int MemoryExhausted = 203;

// Writes a failure message to standard output; should that write fail too,
// to standard error, so that a failure is never reported nowhere.
void ReportFailure(Program& P, const char* Text, std::size_t Length);

// Reports the line and ends the process with Code.
[[noreturn]] void RunTimeError(Program& P, int Code, CodeLocation Where);
