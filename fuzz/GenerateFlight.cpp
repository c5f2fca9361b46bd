// Prints a seeded random flight script: flyover_flight SEED FRAMES.
#include <cstdio>

#include "RandomFlight.h"

// Checks both arguments before generating anything, so bad usage exits 2 with standard output
// still empty.
int main(int Count, char** Arguments) {
  U64 Seed = 0;
  U64 Frames = 0;
  if (Count != 3 || !ParseWholeNumber(Arguments[1], ~0ull, Seed) ||
      !ParseWholeNumber(Arguments[2], 0x7FFFFFFF, Frames) || Frames == 0) {
    std::fputs("usage: flyover_flight SEED FRAMES (FRAMES from 1 to 2147483647)\n", stderr);
    return 2;
  }
  const std::string Script = RandomFlightScript(Seed, static_cast<U32>(Frames));
  // Buffered bytes may fail to reach a full disk until the flush, so both results decide between 0
  // and 4.
  return std::fwrite(Script.data(), 1, Script.size(), stdout) == Script.size() &&
                 std::fflush(stdout) == 0
             ? 0
             : 4;
}
