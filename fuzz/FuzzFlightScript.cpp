// Fuzz target: any bytes as a flight script. The first byte says whether a
// mouse driver is installed; the rest is the script. A script that parses is
// flown headless for a few frames; one that does not must name a line of the
// script and say in one line what is wrong with it.
#include <algorithm>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "host/capture/CaptureSink.h"
#include "host/capture/Crc.h"
#include "host/headless/HeadlessMachine.h"
#include "shell/Startup.h"

namespace {

constexpr U32 FrameCap = 12;
constexpr U32 BuiltColourMapCrc = 0x878F0251;

class CapturingMachine : public HeadlessMachine {
 public:
  using HeadlessMachine::HeadlessMachine;
  int WriteStandardOutput(const char* Text, std::size_t Length) override {
    Output.append(Text, Length);
    return 0;
  }
  std::string Output;
};

// The trace is written, to exercise it, and thrown away.
std::FILE* Discard() {
  static std::FILE* const Sink = std::fopen("/dev/null", "w");
  return Sink;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const U8* Data, std::size_t Size) {
  if (Size == 0) return 0;
  const bool Mouse = (Data[0] & 1) != 0;
  const std::string_view Text(reinterpret_cast<const char*>(Data + 1), Size - 1);

  FlightScript Script;
  ScriptError Error;
  if (!ParseFlightScript(Text, Script, Error)) {
    const auto Lines = static_cast<int>(std::count(Text.begin(), Text.end(), '\n')) + 1;
    Require(Error.Line >= 1 && Error.Line <= Lines, "the error names a line of the script");
    Require(!Error.Message.empty() && Error.Message.find('\n') == std::string::npos,
            "the error is said in one line");
    return 0;
  }
  int Previous = 0;
  for (const ScriptCommand& C : Script.Commands) {
    Require(C.Line > Previous, "commands keep the order of their lines");
    Require(C.Type != ScriptCommand::Kind::Key || !C.Keys.empty(), "a key line has keys");
    Previous = C.Line;
  }

  HeadlessOptions Options;
  Options.Script = std::move(Script);
  CapturingMachine Machine(MachineOptions{.MouseInstalled = Mouse, .FrameLimit = FrameCap},
                           std::move(Options));
  CaptureSink Capture({.Trace = Discard()}, Machine);
  Machine.AddFrameObserver(Capture);
  Program P(Machine);
  const int Code = Machine.Finish(RunProgram(P));
  Require(Code == 0, "a script that parses ends the run with exit code 0");
  Require(Machine.Output == "............", "nothing but the twelve dots on standard output");
  Require(P.FrameNumber <= FrameCap + 1, "no frame past the limit");
  Require(Crc32(P.World.ColourMap, MapBytes) == BuiltColourMapCrc,
          "the colour map is the one built at start-up");
  Require(P.View.HalfWidth >= 0 && P.View.HalfWidth <= ScreenWidth / 2,
          "the window stays within the screen");
  return 0;
}
