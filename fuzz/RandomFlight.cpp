#include "RandomFlight.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

namespace {

// SplitMix64: a fixed, portable sequence for every seed (the standard
// library's distributions may differ between library versions).
class Random {
 public:
  explicit Random(U64 Seed) : State(Seed) {}
  U64 Next() {
    U64 Z = (State += 0x9E3779B97F4A7C15ull);
    Z = (Z ^ (Z >> 30)) * 0xBF58476D1CE4E5B9ull;
    Z = (Z ^ (Z >> 27)) * 0x94D049BB133111EBull;
    return Z ^ (Z >> 31);
  }
  // Uniform enough in 0..N-1 for N far below 2^32.
  U32 Below(U32 N) { return static_cast<U32>((Next() >> 32) % N); }
  int Between(int Low, int High) {
    return Low + static_cast<int>(Below(static_cast<U32>(High - Low + 1)));
  }

 private:
  U64 State;
};

// Weighted so that the flight keeps moving: turns and speed often, the
// window and the detail now and then, keys the program ignores rarely.
constexpr std::array<std::string_view, 16> PilotKeys = {
    "left", "right", "left", "right", "up", "down",  "up", "down",
    "<",    ">",     "<",    ">",     "!",  "space", "a",  "ctrl-c"};

int Motion(Random& R) {
  switch (R.Below(8)) {
    case 0: return R.Between(-32768, 32767);  // a flick across the desk
    case 1:
    case 2: return R.Between(-300, 300);
    default: return R.Between(-4, 4);  // mostly the dead zone and just past it
  }
}

}  // namespace

std::string RandomFlightScript(U64 Seed, U32 Frames) {
  Random R(Seed);
  std::string Script =
      "# random flight, seed " + std::to_string(Seed) + ", " + std::to_string(Frames) + " frames\n";
  // The last frame is the one in which Esc is read.
  U32 Left = Frames > 0 ? Frames - 1 : 0;
  while (Left > 0) {
    const U32 Burst = std::min(Left, R.Below(8) == 0 ? R.Below(400) + 1 : R.Below(12) + 1);
    Script += "frames " + std::to_string(Burst) + "\n";
    Left -= Burst;
    if (R.Below(3) == 0) {
      Script += "key";
      for (U32 K = R.Below(3) + 1; K > 0; --K) {
        Script += ' ';
        Script += PilotKeys[R.Below(16)];
      }
      Script += "\n";
    }
    if (R.Below(3) == 0) {
      // Drawn in sequence: the operands of one expression have no fixed order.
      const int DX = Motion(R);
      const int DY = Motion(R);
      Script += "mouse " + std::to_string(DX) + " " + std::to_string(DY) + "\n";
    }
  }
  Script += "key esc\nframes 1\n";
  return Script;
}

bool ParseWholeNumber(std::string_view Text, U64 High, U64& Value) {
  const char* End = Text.data() + Text.size();
  auto [Stop, Status] = std::from_chars(Text.data(), End, Value);
  return !Text.empty() && Status == std::errc() && Stop == End && Value <= High;
}
