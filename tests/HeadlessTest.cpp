// Whole runs of the program on the headless backend, compared with traces.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>

#include "TestFlights.h"
#include "TestMachine.h"
#include "host/ExportMaps.h"
#include "host/Fly.h"
#include "host/capture/CaptureSink.h"
#include "host/headless/HeadlessMachine.h"

namespace {

struct RunResult {
  int ExitCode = -1;
  std::string Trace;
};

// Runs the program headless over World; the trace goes to a temporary
// file, and the last frame's picture to ScreenshotPath when given.
RunResult RunHeadless(HeadlessOptions Options, MachineOptions Machine = {},
                      const std::string& ScreenshotPath = "", const WorldChoice& World = {}) {
  std::FILE* Trace = std::tmpfile();
  HeadlessMachine Host(Machine, std::move(Options));
  CaptureSink Capture({.Trace = Trace, .ScreenshotPath = ScreenshotPath}, Host);
  Host.AddFrameObserver(Capture);
  RunResult Result;
  Result.ExitCode = Fly(Host, World);
  Result.Trace = TakeFile(Trace);
  return Result;
}

std::vector<std::string> Lines(const std::string& Text) {
  std::vector<std::string> Result;
  std::istringstream Stream(Text);
  for (std::string Line; std::getline(Stream, Line);) Result.push_back(Line);
  return Result;
}

}  // namespace

// The reference flights of tests/fixtures/golden, each flown through the
// headless backend and compared with its trace line by line; NAME-seedN
// flies over the world of seed N.
class GoldenFlight : public testing::TestWithParam<const char*> {};

WorldChoice WorldOfFlight(const std::string& Name) {
  const auto At = Name.rfind("-seed");
  return {.Seed = At == std::string::npos ? 0u : static_cast<U32>(std::stoul(Name.substr(At + 5)))};
}

TEST_P(GoldenFlight, MatchesItsTraceLineByLine) {
  const std::string Fixture = std::string(FLYOVER_FIXTURES "/golden/") + GetParam();
  const WorldChoice World = WorldOfFlight(GetParam());
  RunResult Run = RunHeadless(ReferenceFlight(GetParam()), {}, "", World);
  EXPECT_EQ(Run.ExitCode, 0);
  const auto Expected = Lines(ReadFile(Fixture + ".trace"));
  ASSERT_FALSE(Expected.empty()) << Fixture << ".trace is missing or empty";
  const auto Actual = Lines(Run.Trace);
  EXPECT_EQ(Actual.size(), Expected.size());
  std::size_t Mismatch = 0;
  for (std::size_t K = 0; K < std::min(Expected.size(), Actual.size()) && !Mismatch; ++K)
    if (Actual[K] != Expected[K]) Mismatch = K + 1;
  if (Mismatch || Actual.size() != Expected.size()) {
    // Beside the fixture: the actual trace, and the picture of the first
    // frame that differs (or of the last one, when only the length does).
    std::ofstream(Fixture + ".actual.trace") << Run.Trace;
    MachineOptions Machine;
    Machine.FrameLimit = static_cast<U32>(Mismatch ? Mismatch : Actual.size());
    RunHeadless(ReferenceFlight(GetParam()), Machine, Fixture + ".actual.png", World);
    if (Mismatch)
      ADD_FAILURE() << "frame " << Mismatch << " differs:\n  actual   " << Actual[Mismatch - 1]
                    << "\n  expected " << Expected[Mismatch - 1];
    ADD_FAILURE() << "written beside the fixture: " << Fixture << ".actual.trace and .actual.png";
  }
}

INSTANTIATE_TEST_SUITE_P(Headless, GoldenFlight,
                         testing::Values("idle", "n1-chaos", "n5-break", "n7-low", "idle-seed1",
                                         "idle-seed305419896"),
                         [](const testing::TestParamInfo<const char*>& Info) {
                           std::string Name = Info.param;
                           std::replace(Name.begin(), Name.end(), '-', '_');
                           return Name;
                         });

namespace {

RunResult RunScript(const std::string& Text, std::optional<U32> FrameLimit = std::nullopt) {
  HeadlessOptions Options;
  Options.Script = ParsedScript(Text);
  MachineOptions Machine;
  Machine.FrameLimit = FrameLimit;
  return RunHeadless(std::move(Options), Machine);
}

std::string Field(const std::string& Line, const std::string& Name) {
  const auto Start = Line.find(Name + "=") + Name.size() + 1;
  return Line.substr(Start, Line.find(' ', Start) - Start);
}

}  // namespace

TEST(Headless, TraceHasOneLineAFrameInTheExactFormat) {
  RunResult Run = RunHeadless({}, {.FrameLimit = 3});
  EXPECT_EQ(Run.ExitCode, 0);
  const auto L = Lines(Run.Trace);
  ASSERT_EQ(L.size(), 3u);
  const std::regex Format(
      "frame=[0-9]+ heading=-?[0-9]+ posx=-?[0-9]+ posy=-?[0-9]+ camera=-?[0-9]+ ball=-?[0-9]+ "
      "fb=[0-9A-F]{8} video=[0-9A-F]{8}");
  for (const auto& Line : L) EXPECT_TRUE(std::regex_match(Line, Format)) << Line;
  EXPECT_EQ(Field(L[2], "frame"), "3");
  EXPECT_EQ(Field(L[1], "posx"), "96415");
}

TEST(Headless, RunEndsAfterTheFrameWhoseDrainReadEscLast) {
  struct Case {
    const char* Script;
    std::size_t Frames;
  };
  const Case Cases[] = {
      {"key esc\nframes 10\n", 1},  // keys before frames: drained in the first
      {"frames 2\nkey esc\nframes 10\n", 3},
      {"key esc left\nframes 4\n", 4},    // a later key replaces Esc
      {"frames 4\nframes 2\n", 6},        // the script is exhausted
      {"key ctrl-break\nframes 3\n", 1},  // it ends while the read waits
  };
  for (const Case& C : Cases) {
    RunResult Run = RunScript(C.Script);
    EXPECT_EQ(Run.ExitCode, 0) << C.Script;
    EXPECT_EQ(Lines(Run.Trace).size(), C.Frames) << C.Script;
  }
  EXPECT_EQ(Lines(RunScript("frames 100\n", 7).Trace).size(), 7u) << "--frames ends it sooner";
}

TEST(Headless, WaitingReadConsumesTheScriptUntilKeysArrive) {
  // The read after code 0 waits: the rest of "frames 5" is dropped, the
  // mouse motion accumulates, "frames 7" passes undrawn, and "left" (75
  // negated: nothing) ends the wait; the script goes on with "frames 2".
  RunResult Run =
      RunScript("key ctrl-break\nframes 5\nmouse 0 -6\nmouse 0 -4\nframes 7\nkey left\nframes 2\n");
  const auto L = Lines(Run.Trace);
  ASSERT_EQ(L.size(), 3u);
  // Frame 2 moves 1.5 units at Speed 15, then the mouse one unit forward
  // and stops the flight.
  EXPECT_EQ(Field(L[2], "posx"), std::to_string(96415 * 2 + 64277));
  EXPECT_EQ(Field(L[2], "heading"), "64");
}

TEST(Headless, KeystrokesBeyondFifteenAreLost) {
  RunResult Run = RunScript("key up up up up up up up up up up up up up up up up\nframes 3\n");
  const auto L = Lines(Run.Trace);
  ASSERT_EQ(L.size(), 3u);
  EXPECT_EQ(Field(L[2], "posx"), std::to_string(96415 + 64277 * 30 / 10)) << "Speed 30, not 31";
}

TEST(ExportMaps, FailsAsTheFlightDoesWhenTheFrameBufferDoesNotFit) {
  // Room for the four map blocks (131,072 bytes) but not the frame buffer.
  const MachineOptions Small{.MemorySize = 150000};
  TestMachine Flight(Small);
  TestMachine Export(Small);
  std::string Folder = testing::TempDir() + "flyover-export-XXXXXX";
  ASSERT_NE(mkdtemp(Folder.data()), nullptr);
  EXPECT_EQ(Fly(Flight), 203);
  EXPECT_EQ(ExportMaps(Export, Folder), 203);
  EXPECT_EQ(Export.Output, Flight.Output);
  EXPECT_EQ(Export.Output, "............Runtime error 203 at 0001:0005.\r\n");
  EXPECT_FALSE(std::ifstream(Folder + "/height.png")) << "nothing written";
  rmdir(Folder.c_str());
}
