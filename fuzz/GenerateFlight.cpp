// Prints a seeded random flight script: flyover_flight SEED FRAMES.
#include <charconv>
#include <cstdio>
#include <string_view>

#include "RandomFlight.h"

namespace {

bool Number(std::string_view Text, unsigned long long High, unsigned long long& Value) {
  const char* End = Text.data() + Text.size();
  auto [Stop, Status] = std::from_chars(Text.data(), End, Value);
  return !Text.empty() && Status == std::errc() && Stop == End && Value <= High;
}

}  // namespace

int main(int Count, char** Arguments) {
  unsigned long long Seed = 0;
  unsigned long long Frames = 0;
  if (Count != 3 || !Number(Arguments[1], ~0ull, Seed) ||
      !Number(Arguments[2], 0x7FFFFFFF, Frames) || Frames == 0) {
    std::fputs("usage: flyover_flight SEED FRAMES (FRAMES from 1 to 2147483647)\n", stderr);
    return 2;
  }
  const std::string Script = RandomFlightScript(Seed, static_cast<U32>(Frames));
  return std::fwrite(Script.data(), 1, Script.size(), stdout) == Script.size() &&
                 std::fflush(stdout) == 0
             ? 0
             : 4;
}
