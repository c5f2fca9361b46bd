// The command line: options, values and what is wrong with them.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "host/CommandLine.h"

namespace {

bool Parse(std::vector<const char*> Arguments, CommandLineOptions& O, std::string& Error) {
  Arguments.insert(Arguments.begin(), "flyover");
  return ParseCommandLine(static_cast<int>(Arguments.size()), Arguments.data(), O, Error);
}

}  // namespace

TEST(CommandLine, NoArgumentsChooseTheBackendAtRunTime) {
  CommandLineOptions O;
  std::string Error;
  ASSERT_TRUE(Parse({}, O, Error));
  EXPECT_EQ(O.Backend, BackendKind::Automatic);
  EXPECT_EQ(O.Fps, 70);
  EXPECT_EQ(O.MemorySize, 589824u);
  EXPECT_FALSE(O.NoMouse);
}

TEST(CommandLine, BackendOptionsForceOneAndWindowOptionsChooseTheWindow) {
  const std::pair<std::vector<const char*>, BackendKind> Cases[] = {
      {{"--window"}, BackendKind::Window},
      {{"--terminal"}, BackendKind::Terminal},
      {{"--headless", "--frames", "1"}, BackendKind::Headless},
      {{"--fps", "30", "--no-mouse"}, BackendKind::Automatic},
      {{"--scale", "2"}, BackendKind::Window},
      {{"--trace", "t.txt"}, BackendKind::Window},
      {{"--record", "f.gif"}, BackendKind::Window},
      {{"--colours", "256"}, BackendKind::Terminal},
      {{"--terminal", "--colours=24bit"}, BackendKind::Terminal},
  };
  for (const auto& [Arguments, Kind] : Cases) {
    CommandLineOptions O;
    std::string Error;
    ASSERT_TRUE(Parse(Arguments, O, Error)) << Error;
    EXPECT_EQ(O.Backend, Kind) << Arguments[0];
  }
}

TEST(CommandLine, ColoursForceTheTerminalsDepth) {
  const std::pair<std::vector<const char*>, TerminalColours> Cases[] = {
      {{"--terminal"}, TerminalColours::FromEnvironment},
      {{"--colours", "256"}, TerminalColours::Xterm256},
      {{"--colours=24bit"}, TerminalColours::TrueColour},
      {{"--colours=24bit", "--colours=256"}, TerminalColours::Xterm256},  // the last one wins
  };
  for (const auto& [Arguments, Colours] : Cases) {
    CommandLineOptions O;
    std::string Error;
    ASSERT_TRUE(Parse(Arguments, O, Error)) << Error;
    EXPECT_EQ(O.Colours, Colours) << Arguments.back();
  }
}

TEST(CommandLine, VsyncIsTheWindowsAndTheLastOneGivenWins) {
  const std::pair<std::vector<const char*>, std::optional<bool>> Cases[] = {
      {{"--window"}, std::nullopt},
      {{"--vsync"}, true},
      {{"--no-vsync"}, false},
      {{"--no-vsync", "--vsync"}, true},
      {{"--vsync", "--no-vsync"}, false},
  };
  for (const auto& [Arguments, Vsync] : Cases) {
    CommandLineOptions O;
    std::string Error;
    ASSERT_TRUE(Parse(Arguments, O, Error)) << Error;
    EXPECT_EQ(O.Vsync, Vsync) << Arguments.back();
    EXPECT_EQ(O.Backend, BackendKind::Window) << Arguments.back();
  }
}

TEST(CommandLine, ValuesAsNextArgumentOrAfterEquals) {
  CommandLineOptions O;
  std::string Error;
  ASSERT_TRUE(Parse({"--headless", "--frames=12", "--trace", "-", "--memory", "195072", "--fps=0",
                     "--mouse-scale", "2.5", "--no-mouse", "--script=a b.flight"},
                    O, Error))
      << Error;
  EXPECT_EQ(O.Backend, BackendKind::Headless);
  EXPECT_EQ(O.Frames, 12u);
  EXPECT_EQ(O.TracePath, "-");
  EXPECT_EQ(O.MemorySize, 195072u);
  EXPECT_EQ(O.Fps, 0);
  EXPECT_EQ(O.MouseScale, 2.5);
  EXPECT_TRUE(O.NoMouse);
  EXPECT_EQ(O.ScriptPath, "a b.flight");
}

TEST(CommandLine, BadArgumentsSayWhatIsWrong) {
  struct Case {
    std::vector<const char*> Arguments;
    const char* Error;
  };
  const Case Cases[] = {
      {{"--fly"}, "unknown option '--fly' (try --help)"},
      {{"fast"}, "unexpected argument 'fast' (try --help)"},
      {{"--frames"}, "--frames needs a value N"},
      {{"--headless", "--frames", "ten"},
       "--frames: 'ten' is not a whole number from 0 to 4294967295"},
      {{"--memory", "-1"}, "--memory: '-1' is not a whole number from 0 to 589824"},
      {{"--memory", "589825"}, "--memory: '589825' is not a whole number from 0 to 589824"},
      {{"--fps", "1001"}, "--fps: '1001' is not a whole number from 0 to 1000"},
      {{"--mouse-scale", "0"}, "--mouse-scale: '0' is not a number above 0 and at most 100"},
      {{"--mouse-scale", "nan"}, "--mouse-scale: 'nan' is not a number above 0 and at most 100"},
      {{"--mouse-scale", "1.2.5"},
       "--mouse-scale: '1.2.5' is not a number above 0 and at most 100"},
      {{"--mouse-scale", " 2"}, "--mouse-scale: ' 2' is not a number above 0 and at most 100"},
      {{"--no-mouse=yes"}, "--no-mouse takes no value"},
      {{"--script="}, "--script: needs a non-empty value"},
      {{"--png", "pictures"}, "--png needs --headless"},
      {{"--scale", "0"}, "--scale: '0' is not a whole number from 1 to 16"},
      {{"--scale", "17"}, "--scale: '17' is not a whole number from 1 to 16"},
      {{"--fullscreen=yes"}, "--fullscreen takes no value"},
      {{"--record"}, "--record needs a value FILE"},
      {{"--headless", "--frames=1", "--scale=3"}, "--scale is for the window only"},
      {{"--headless", "--frames=1", "--fullscreen"}, "--fullscreen is for the window only"},
      {{"--headless", "--frames=1", "--integer-scale"}, "--integer-scale is for the window only"},
      {{"--headless", "--frames=1", "--square-pixels"}, "--square-pixels is for the window only"},
      {{"--terminal", "--vsync"}, "--vsync is for the window only"},
      {{"--headless", "--frames=1", "--no-vsync"}, "--no-vsync is for the window only"},
      {{"--no-vsync=yes"}, "--no-vsync takes no value"},
      {{"--headless", "--frames=1", "--screenshot-dir=."},
       "--screenshot-dir is for the window only"},
      {{"--terminal", "--script", "a.flight"}, "--script needs --headless"},
      {{"--terminal", "--scale=2"}, "--scale is for the window only"},
      {{"--terminal", "--trace", "t.txt"}, "--trace is for the window and headless runs only"},
      {{"--terminal", "--record=f.gif"}, "--record is for the window and headless runs only"},
      {{"--headless"}, "--headless needs --script or --frames, or nothing would end the run"},
      {{"--colours", "16"}, "--colours: '16' is not 256 or 24bit"},
      {{"--colours=24-bit"}, "--colours: '24-bit' is not 256 or 24bit"},
      {{"--colours"}, "--colours needs a value DEPTH"},
      {{"--window", "--colours", "256"}, "--colours is for the terminal only"},
      {{"--headless", "--frames=1", "--colours=256"}, "--colours is for the terminal only"},
      {{"--scale", "2", "--colours", "256"}, "--colours is for the terminal only"},
  };
  for (const Case& C : Cases) {
    CommandLineOptions O;
    std::string Error;
    EXPECT_FALSE(Parse(C.Arguments, O, Error)) << C.Error;
    EXPECT_EQ(Error, C.Error);
  }
}

TEST(CommandLine, HelpListsEveryRuleOfTheTableOnItsOwnLine) {
  const std::string Help = HelpText();
  std::vector<std::string> Lines;
  std::istringstream Stream(Help);
  for (std::string Line; std::getline(Stream, Line);) {
    EXPECT_LE(Line.size(), 79u) << Line;
    Lines.push_back(Line);
  }
  for (const OptionRule& Rule : OptionTable()) {
    std::string Names = "  ";
    if (!Rule.Alias.empty()) Names.append(Rule.Alias).append(", ");
    Names.append(Rule.Name);
    if (!Rule.Value.empty()) Names.append(" ").append(Rule.Value);
    Names.append(" ");
    const std::string FirstWord(Rule.Help.substr(0, Rule.Help.find(' ')));
    const auto Row = std::find_if(Lines.begin(), Lines.end(), [&](const std::string& Line) {
      return Line.starts_with(Names) && Line.find(FirstWord, Names.size()) != std::string::npos;
    });
    EXPECT_NE(Row, Lines.end()) << Rule.Name;
  }
  CommandLineOptions O;
  std::string Error;
  EXPECT_TRUE(Parse({"-h"}, O, Error)) << Error;
  EXPECT_TRUE(O.Help) << "the short name of --help";
}

TEST(CommandLine, HelpNamesEveryOption) {
  const std::string Help = HelpText();
  for (const char* Option :
       {"--window",      "--terminal",   "--headless",      "--fps",           "--no-mouse",
        "--mouse-scale", "--frames",     "--script",        "--trace",         "--png",
        "--screenshot",  "--memory",     "--export-maps",   "--help",          "--version",
        "--scale",       "--fullscreen", "--integer-scale", "--square-pixels", "--screenshot-dir",
        "--record",      "--vsync",      "--no-vsync"})
    EXPECT_NE(Help.find(Option), std::string::npos) << Option;
}
