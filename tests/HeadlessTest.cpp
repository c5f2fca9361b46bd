// Whole runs of the program on the headless backend, compared with traces.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/headless/HeadlessMachine.h"
#include "shell/Startup.h"

namespace {

std::string ReadFile(const std::string& Path) {
  std::ifstream File(Path, std::ios::binary);
  std::ostringstream Text;
  Text << File.rdbuf();
  return Text.str();
}

FlightScript Script(const std::string& Text) {
  FlightScript Result;
  ScriptError Error;
  EXPECT_TRUE(ParseFlightScript(Text, Result, Error)) << Error.Line << ": " << Error.Message;
  return Result;
}

struct RunResult {
  int ExitCode = -1;
  std::string Trace;
};

// Runs the program headless; the trace goes to a temporary file.
RunResult RunHeadless(HeadlessOptions Options, MachineOptions Machine = {}) {
  std::FILE* Trace = std::tmpfile();
  Options.Trace = Trace;
  HeadlessMachine Host(Machine, std::move(Options));
  Program P(Host);
  RunResult Result;
  try {
    RunProgram(P);
  } catch (const ProcessExit& Exit) {
    Result.ExitCode = Host.Finish(Exit.Code);
  }
  std::rewind(Trace);
  char Buffer[4096];
  std::size_t Read;
  while ((Read = std::fread(Buffer, 1, sizeof Buffer, Trace)) > 0) Result.Trace.append(Buffer, Read);
  std::fclose(Trace);
  return Result;
}

std::vector<std::string> Lines(const std::string& Text) {
  std::vector<std::string> Result;
  std::istringstream Stream(Text);
  for (std::string Line; std::getline(Stream, Line);) Result.push_back(Line);
  return Result;
}

}  // namespace

TEST(Headless, ReferenceFlightMatchesItsTraceLineByLine) {
  HeadlessOptions Options;
  Options.Script = Script(ReadFile(FLYOVER_FIXTURES "/idle.flight"));
  RunResult Run = RunHeadless(std::move(Options));
  EXPECT_EQ(Run.ExitCode, 0);
  const auto Expected = Lines(ReadFile(FLYOVER_FIXTURES "/idle.trace"));
  const auto Actual = Lines(Run.Trace);
  ASSERT_EQ(Actual.size(), Expected.size());
  for (std::size_t K = 0; K < Expected.size(); ++K) EXPECT_EQ(Actual[K], Expected[K]) << "line " << K + 1;
}
