// The soak flight: a long seeded random flight, run in-process on the
// headless machine so that the program's state can be watched.
//
//   flyover_soak [--seed N] [--frames N]
//
// Fails (exit 1) unless every frame is drawn and the run ends with Esc, the
// colour map between frames is always the one built at start-up (and that
// one has its known CRC-32), and resident memory does not grow after the
// first frames.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "RandomFlight.h"
#include "host/capture/Crc.h"
#include "host/headless/HeadlessMachine.h"
#include "shell/Startup.h"

namespace {

constexpr U32 BuiltColourMapCrc = 0x878F0251;
// Resident memory may settle over the first frames (pages touched late);
// from here on, read every thousand frames, it is held to the reading taken
// then.
constexpr U32 SettledFrame = 10000;
constexpr long AllowedGrowthKiB = 64;

// A field of /proc/self/status in KiB: VmRSS (resident now), RssAnon (the
// part a leak would grow) or VmHWM (the peak). Read without the heap, which
// under AddressSanitizer would hold on to every freed block for a while and
// so grow by itself.
long StatusKiB(const char* Field) {
  char Text[4096];
  const int File = open("/proc/self/status", O_RDONLY);
  if (File < 0) return -1;
  const ssize_t Length = read(File, Text, sizeof Text - 1);
  close(File);
  if (Length <= 0) return -1;
  Text[Length] = '\0';
  const std::size_t FieldLength = std::strlen(Field);
  for (const char* Line = Text; Line; Line = std::strchr(Line, '\n')) {
    if (*Line == '\n') ++Line;
    if (std::strncmp(Line, Field, FieldLength) == 0 && Line[FieldLength] == ':')
      return std::strtol(Line + FieldLength + 1, nullptr, 10);
  }
  return -1;
}

// Checks the colour map after every presented frame, once the frame loop has
// put the shadow back; the dots of start-up are not shown.
class SoakMachine : public HeadlessMachine {
 public:
  explicit SoakMachine(HeadlessOptions Options) : HeadlessMachine({}, std::move(Options)) {}

  void Watch(const Program& Flight) { P = &Flight; }

  int WriteStandardOutput(const char*, std::size_t) override { return 0; }

  void BeginFrame(U32 Number) override {
    if (Number == 1) Built.assign(P->World.ColourMap, P->World.ColourMap + MapBytes);
    HeadlessMachine::BeginFrame(Number);
  }

  void FramePresented(const PresentedFrame& Frame) override {
    HeadlessMachine::FramePresented(Frame);
    Presented = Frame.Number;
  }

  // Between frames: after the loop has moved the camera and read the keys.
  bool KeyWaiting() override {
    if (Presented != Checked) {
      Checked = Presented;
      if (std::memcmp(P->World.ColourMap, Built.data(), MapBytes) != 0 && !ChangedAt)
        ChangedAt = Presented;
      if (Presented % 1000 == 0 && Presented >= SettledFrame) {
        const long Now = StatusKiB("RssAnon");
        if (Presented == SettledFrame) SettledKiB = Now;
        LargestKiB = std::max(LargestKiB, Now);
      }
      if (Presented % 100000 == 0)
        std::fprintf(stderr, "soak: frame %" PRIu32 ", resident %ld KiB (%ld KiB anonymous)\n",
                     Presented, StatusKiB("VmRSS"), StatusKiB("RssAnon"));
    }
    return HeadlessMachine::KeyWaiting();
  }

  const Program* P = nullptr;
  U32 Presented = 0;
  U32 Checked = 0;
  U32 ChangedAt = 0;
  long SettledKiB = 0;
  long LargestKiB = 0;
  std::vector<U8> Built;
};

}  // namespace

int main(int Count, char** Arguments) {
  U64 Seed = 1;
  U64 Frames = 1000000;
  for (int K = 1; K < Count; K += 2) {
    const std::string_view Name = Arguments[K];
    const bool Given = K + 1 < Count;
    if (Name == "--seed" && Given && ParseWholeNumber(Arguments[K + 1], ~0ull, Seed)) continue;
    if (Name == "--frames" && Given && ParseWholeNumber(Arguments[K + 1], 0x7FFFFFFF, Frames) &&
        Frames > 0)
      continue;
    std::fputs("usage: flyover_soak [--seed N] [--frames N]\n", stderr);
    return 2;
  }

  HeadlessOptions Options;
  FlightScript Script;
  ScriptError Error;
  if (!ParseFlightScript(RandomFlightScript(Seed, static_cast<U32>(Frames)), Script, Error)) {
    std::fprintf(stderr, "soak: generated script, line %d: %s\n", Error.Line,
                 Error.Message.c_str());
    return 1;
  }
  Options.Script = std::move(Script);
  SoakMachine Machine(std::move(Options));
  Program P(Machine);
  Machine.Watch(P);
  const int Code = Machine.Finish(RunProgram(P));

  const U32 Crc = Crc32(P.World.ColourMap, MapBytes);
  const long PeakKiB = StatusKiB("VmHWM");
  std::printf("soak: seed %" PRIu64 ", %" PRIu32 " of %" PRIu64 " frames, exit code %d\n", Seed,
              Machine.Presented, Frames, Code);
  std::printf("soak: colour map CRC-32 %08" PRIX32 " at start-up, %08" PRIX32 " at the end\n",
              Crc32(Machine.Built.data(), MapBytes), Crc);
  if (Machine.Presented >= SettledFrame)
    std::printf("soak: anonymous resident memory %ld KiB at frame %" PRIu32
                ", at most %ld KiB after it; peak resident %ld KiB\n",
                Machine.SettledKiB, SettledFrame, Machine.LargestKiB, PeakKiB);
  else
    std::printf("soak: peak resident %ld KiB; too short a flight to watch memory settle (%" PRIu32
                " frames)\n",
                PeakKiB, SettledFrame);

  bool Good = true;
  auto Require = [&Good](bool Holds, const char* What) {
    if (!Holds) std::printf("soak: FAILED: %s\n", What);
    Good = Good && Holds;
  };
  Require(Code == 0, "the run ends with exit code 0");
  Require(Machine.Presented == Frames, "every frame of the script is drawn");
  Require(Crc32(Machine.Built.data(), MapBytes) == BuiltColourMapCrc,
          "the colour map built at start-up has CRC-32 878F0251");
  Require(Machine.ChangedAt == 0, "the colour map between frames is the one built at start-up");
  if (Machine.ChangedAt)
    std::printf("soak: first changed after frame %" PRIu32 "\n", Machine.ChangedAt);
  Require(Crc == BuiltColourMapCrc, "the colour map at the end has CRC-32 878F0251");
  Require(Frames < SettledFrame || Machine.LargestKiB - Machine.SettledKiB <= AllowedGrowthKiB,
          "resident memory stays flat");
  return Good ? 0 : 1;
}
