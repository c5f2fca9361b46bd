// The command line: options, values and what is wrong with them.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/CommandLine.h"

namespace {

// Puts a program name in front as argv[0], so that the cases list only what a user would type. The
// vector is taken by value, so the insertion changes a copy and a case table can be const. The
// parser gets exactly size() pointers with no null pointer after them, so the count alone marks
// the end. A case for the browser page passes PageBackend; the others get the native set by
// default.
bool Parse(std::vector<const char*> Arguments, CommandLineOptions& O, std::string& Error,
           BackendSet Program = NativeBackends) {
  Arguments.insert(Arguments.begin(), "flyover");
  return ParseCommandLine(static_cast<int>(Arguments.size()), Arguments.data(), O, Error, Program);
}

}  // namespace

// Pins the defaults that hold when nothing is said. Automatic means that parsing leaves the
// backend open. 589824 bytes is 576 * 1024, which is also the largest value that --memory takes in
// the bad-argument cases below.
TEST(CommandLine, NoArgumentsChooseTheBackendAtRunTime) {
  CommandLineOptions O;
  std::string Error;
  ASSERT_TRUE(Parse({}, O, Error));
  EXPECT_EQ(O.Backend, BackendKind::Automatic);
  EXPECT_EQ(O.Fps, 70);
  EXPECT_EQ(O.MemorySize, 589824u);
  EXPECT_FALSE(O.NoMouse);
}

// An option that serves one backend chooses it without --window or --terminal: --scale alone gives
// Window and --colours alone gives Terminal. Options that several backends share, such as --fps,
// --no-mouse and --threads, leave the choice Automatic.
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
      // The terminal shows the exact picture only.
      {{"--enhanced"}, BackendKind::Window},
      {{"--enhanced", "--widescreen"}, BackendKind::Window},
      {{"--threads", "2"}, BackendKind::Automatic},
  };
  // Each case gets new options, so a backend chosen by one row cannot carry over and make the next
  // one pass.
  for (const auto& [Arguments, Kind] : Cases) {
    CommandLineOptions O;
    std::string Error;
    ASSERT_TRUE(Parse(Arguments, O, Error)) << Error;
    EXPECT_EQ(O.Backend, Kind) << Arguments[0];
  }
}

// The size is optional, so the parser has to decide whether the next argument belongs to
// --enhanced. A width and height of 0 stand for no size given. A later bare --enhanced also takes
// back an earlier size: --enhanced=1920x1080 followed by --enhanced ends at 0 by 0. The accepted
// rows include both limits, 320x200 and 7680x4320, and a capital X between the numbers.
TEST(CommandLine, TheEnhancedPictureTakesItsSizeAfterEqualsOrAsTheNextArgument) {
  struct Case {
    std::vector<const char*> Arguments;
    int Width, Height;
  };
  const Case Cases[] = {
      {{"--enhanced"}, 0, 0},
      {{"--enhanced=640x400"}, 640, 400},
      {{"--enhanced", "640x400"}, 640, 400},
      {{"--enhanced=1920X1080"}, 1920, 1080},
      {{"--enhanced=320x200"}, 320, 200},
      {{"--enhanced=7680x4320"}, 7680, 4320},
      {{"--enhanced=1920x1080", "--enhanced"}, 0, 0},  // the last one wins
      {{"--enhanced", "--threads=3"}, 0, 0},           // an option is not its size
  };
  for (const Case& C : Cases) {
    CommandLineOptions O;
    std::string Error;
    ASSERT_TRUE(Parse(C.Arguments, O, Error)) << Error;
    EXPECT_TRUE(O.Enhanced);
    EXPECT_EQ(O.EnhancedWidth, C.Width) << C.Arguments.back();
    EXPECT_EQ(O.EnhancedHeight, C.Height) << C.Arguments.back();
  }
  CommandLineOptions O;
  std::string Error;
  // 64x40 has the form of a size, so it is taken as the value of --enhanced and refused for its
  // range. The word big below does not have that form, so it is left as an argument of its own and
  // refused as unexpected.
  EXPECT_FALSE(Parse({"--enhanced", "64x40"}, O, Error));
  EXPECT_EQ(Error, "--enhanced: '64x40' is not a size WxH from 320x200 to 7680x4320");
  EXPECT_FALSE(Parse({"--enhanced", "big"}, O, Error));
  EXPECT_EQ(Error, "unexpected argument 'big' (try --help)");
  // Starts afresh after the two refused parses, so that Enhanced being false below shows that
  // --threads does not switch the enhanced picture on by itself.
  O = {};
  ASSERT_TRUE(Parse({"--threads=3"}, O, Error)) << Error;
  EXPECT_EQ(O.Threads, 3);
  EXPECT_FALSE(O.Enhanced);
}

// These command lines parse successfully; IgnoredOptions is then asked what in them has no effect
// or is done differently. Extensions are compared without regard to case, so shot.Png gives no
// warning, but the message repeats the name and extension as typed, as in .JPG. Only a dot in the
// last part of the path starts an extension: v1.0/shot has none.
TEST(CommandLine, OptionsLeftUndoneAreWarnedAbout) {
  const std::pair<std::vector<const char*>, std::vector<std::string>> Cases[] = {
      {{"--headless", "--frames=1", "--threads=2"},
       {"--threads: ignored, as no enhanced picture is drawn without --enhanced"}},
      {{"--terminal", "--threads=2"},
       {"--threads: ignored, as no enhanced picture is drawn without --enhanced"}},
      {{"--headless", "--frames=1", "--threads=2", "--enhanced=640x400"}, {}},
      {{"--window", "--threads=2"}, {}},  // F8 draws the enhanced picture later
      {{"--window-id=0x200", "--fullscreen"},
       {"--fullscreen: ignored, as the screensaver's window keeps its own size"}},
      {{"--root", "--fullscreen"},
       {"--fullscreen: ignored, as the screensaver's window keeps its own size"}},
      {{"--fullscreen"}, {}},
      {{"--headless", "--frames=1", "--screenshot=shot.JPG"},
       {"--screenshot shot.JPG: written as a PNG, whatever .JPG says"}},
      {{"--headless", "--frames=1", "--screenshot=shot.Png"}, {}},
      {{"--headless", "--frames=1", "--screenshot=shot"}, {}},
      {{"--headless", "--frames=1", "--screenshot=v1.0/shot"}, {}},  // a dot in a folder's name
      {{"--headless", "--frames=1", "--record=flight.png"},
       {"--record flight.png: written as an animated GIF, whatever .png says"}},
      {{"--headless", "--frames=1", "--record=f.png", "--screenshot=f.gif"},
       {"--screenshot f.gif: written as a PNG, whatever .gif says",
        "--record f.png: written as an animated GIF, whatever .png says"}},
      {{"--headless", "--frames=1", "--record=flight.GIF"}, {}},
      {{"--headless", "--frames=1", "--record=flight.Mkv"}, {}},
      {{"--headless", "--frames=1", "--record=/dev/stdout"}, {}},
      {{"--headless", "--frames=1", "--record=flight."}, {}},  // no extension: the GIF
      {{"--headless", "--frames=1", "--png=frames.gif"}, {}},  // folders: their files are .png
      {{"--export-maps=maps.jpg"}, {}},
  };
  for (const auto& [Arguments, Lines] : Cases) {
    CommandLineOptions O;
    std::string Error;
    ASSERT_TRUE(Parse(Arguments, O, Error)) << Error;
    // Compares the whole list, so an extra warning fails as surely as a lacking one, and the order
    // counts too. With --record=f.png given before --screenshot=f.gif, the screenshot's line still
    // comes first: the order of the warnings is not that of the command line.
    EXPECT_EQ(IgnoredOptions(O), Lines) << Arguments.back();
  }
}

// Without --colours the depth stays FromEnvironment, a value of its own, so a forced depth can be
// told from one still to be found out. The last row shows that a repeated --colours replaces the
// earlier one.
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

// Vsync is an optional, which keeps "not said" (nullopt) apart from an explicit no (false). The
// first row would look the same as the third if it were a plain bool.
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
    // Holds for --no-vsync alone as well: refusing vsync is still a choice about the window, so it
    // selects that backend just as --vsync does.
    EXPECT_EQ(O.Backend, BackendKind::Window) << Arguments.back();
  }
}

// Every yes/no has its no, generated from its row: given later it undoes
// the yes, and either counts as said (so that it wins over the settings).
TEST(CommandLine, EveryYesHasItsNo) {
  using O = CommandLineOptions;
  // Switch is a pointer to a bool member of CommandLineOptions, so one loop can check a different
  // field for each row.
  struct Case {
    std::vector<const char*> Arguments;
    bool O::*Switch;
    bool On;
  };
  // On is the value after the last word on that switch. --fullscreen has two opposites,
  // --no-fullscreen and --windowed, and the order decides: --windowed followed by --fullscreen
  // ends true. NoMouse is stored as the negative, so --no-mouse sets it and --mouse clears it.
  const Case Cases[] = {
      {{"--fullscreen", "--no-fullscreen"}, &O::Fullscreen, false},
      {{"--fullscreen", "--windowed"}, &O::Fullscreen, false},
      {{"--windowed", "--fullscreen"}, &O::Fullscreen, true},
      {{"--no-integer-scale"}, &O::IntegerScale, false},
      {{"--square-pixels"}, &O::SquarePixels, true},
      {{"--no-square-pixels"}, &O::SquarePixels, false},
      {{"--no-mouse", "--mouse"}, &O::NoMouse, false},
      {{"--enhanced=640x400", "--no-enhanced"}, &O::Enhanced, false},
      {{"--smooth", "--no-smooth", "--enhanced"}, &O::Smooth, false},
      {{"--no-pause-unfocused"}, &O::PauseUnfocused, false},
      {{"--autopilot", "--no-autopilot"}, &O::Autopilot, false},
  };
  for (const Case& C : Cases) {
    CommandLineOptions Options;
    std::string Error;
    ASSERT_TRUE(Parse(C.Arguments, Options, Error)) << C.Arguments[0] << ": " << Error;
    EXPECT_EQ(Options.*C.Switch, C.On) << C.Arguments[0];
    // Having been said is tracked apart from the value. After --fullscreen --no-fullscreen the
    // field is false, as if nobody had mentioned it, yet SwitchGiven must be true.
    EXPECT_TRUE(SwitchGiven(Options, C.Switch)) << C.Arguments[0];
  }
  // The opposite case: --scale chooses the window but says nothing about fullscreen, so
  // SwitchGiven must be false. Without this check a SwitchGiven that returned true at all times
  // would pass the loop above.
  CommandLineOptions Options;
  std::string Error;
  ASSERT_TRUE(Parse({"--scale", "2"}, Options, Error));
  EXPECT_FALSE(SwitchGiven(Options, &O::Fullscreen));
  // The window's F8 brings the enhanced picture later; the page's cannot.
  for (const char* Choice : {"--smooth", "--widescreen"}) {
    // The native program accepts --smooth or --widescreen without --enhanced and chooses the
    // window. The same argument parsed for the page is refused.
    ASSERT_TRUE(Parse({Choice}, Options, Error)) << Choice << ": " << Error;
    EXPECT_EQ(Options.Backend, BackendKind::Window) << Choice;
    EXPECT_FALSE(Parse({Choice}, Options, Error, PageBackend)) << Choice;
  }
  // Error still holds the message of the last refused parse, which is the page's refusal of
  // --widescreen in the second turn of the loop.
  EXPECT_EQ(Error, "--widescreen needs --enhanced");
  // Only a yes/no has a no; the no takes no value and serves the yes's backends.
  const std::pair<std::vector<const char*>, const char*> Refused[] = {
      {{"--no-scale"}, "unknown option '--no-scale' (try --help)"},
      {{"--no-help"}, "unknown option '--no-help' (try --help)"},
      {{"--no-fullscreen=yes"}, "--no-fullscreen takes no value"},
      {{"--terminal", "--windowed"}, "--windowed is for the window only"},
      {{"--headless", "--frames=1", "--no-fullscreen"}, "--no-fullscreen is for the window only"},
      {{"--headless", "--frames=1", "--no-integer-scale"},
       "--no-integer-scale is for the window only"},
      {{"--terminal", "--no-square-pixels"}, "--no-square-pixels is for the window only"},
      {{"--terminal", "--no-vsync", "--vsync"}, "--no-vsync is for the window only"},
  };
  // A refusal names the option as it was typed: --windowed is named as such and not as a form of
  // --fullscreen. An option that a later one overrides is still checked, so --terminal --no-vsync
  // --vsync is refused, and for --no-vsync, the first of the two.
  for (const auto& [Arguments, Said] : Refused) {
    EXPECT_FALSE(Parse(Arguments, Options, Error)) << Arguments[0];
    EXPECT_EQ(Error, Said) << Arguments[0];
  }
}

TEST(CommandLine, TheAutopilotAndTheScreensaversWindow) {
  // WindowId is optional because having no window id differs from any number, and --root chooses
  // the window while leaving the id unset.
  struct Case {
    std::vector<const char*> Arguments;
    bool Autopilot;
    U32 Seed;
    std::optional<unsigned long> WindowId;
    BackendKind Backend;
  };
  // --autopilot-seed, --window-id and --root each switch the autopilot on without --autopilot, and
  // the seed stays 1 unless given. Ids may be decimal or hexadecimal: 4194305 and 0x400001 are the
  // same number. 0XFFFFFFFF is accepted here, while 0x100000000, one more, is among the refused
  // arguments below.
  const Case Cases[] = {
      {{}, false, 1, std::nullopt, BackendKind::Automatic},
      {{"--autopilot"}, true, 1, std::nullopt, BackendKind::Automatic},
      {{"--autopilot-seed=4294967295"}, true, 4294967295u, std::nullopt, BackendKind::Automatic},
      {{"--headless", "--frames=9", "--autopilot"}, true, 1, std::nullopt, BackendKind::Headless},
      {{"--window-id", "4194305"}, true, 1, 4194305ul, BackendKind::Window},
      {{"--window-id=0x400001", "--autopilot-seed", "7"}, true, 7, 0x400001ul, BackendKind::Window},
      {{"--window-id", "0XFFFFFFFF"}, true, 1, 0xFFFFFFFFul, BackendKind::Window},
      {{"--root"}, true, 1, std::nullopt, BackendKind::Window},
  };
  for (const Case& C : Cases) {
    CommandLineOptions O;
    std::string Error;
    ASSERT_TRUE(Parse(C.Arguments, O, Error)) << Error;
    // The first row has no arguments, and Arguments[0] on an empty vector would be undefined
    // behaviour, so that row gets a name of its own for the failure messages.
    const std::string Named = C.Arguments.empty() ? "(none)" : C.Arguments[0];
    EXPECT_EQ(O.Autopilot, C.Autopilot) << Named;
    EXPECT_EQ(O.AutopilotSeed, C.Seed) << Named;
    EXPECT_EQ(O.WindowId, C.WindowId) << Named;
    EXPECT_EQ(O.Backend, C.Backend) << Named;
  }
}

// A seed in decimal or hexadecimal, or from the clock; a height map with or
// without the colour map after it.
TEST(CommandLine, TheLandscapeBySeedOrByMaps) {
  // Seed is nullopt both when no seed is given and when it is to be random; the Random flag tells
  // these two apart.
  struct Case {
    std::vector<const char*> Arguments;
    std::optional<U32> Seed;
    bool Random;
    const char* Heights;
    const char* Colours;
  };
  // A later choice replaces the whole of an earlier one. --seed random followed by --seed 7 clears
  // the random flag, and a second --map with one file also drops the colour map of the first, so
  // b.png does not end up beside h.png. After --map h.png the next argument is taken as the colour
  // map unless it is an option, which is why --fps stays an option there.
  const Case Cases[] = {
      {{}, std::nullopt, false, "", ""},
      {{"--seed", "0"}, 0u, false, "", ""},
      {{"--seed=4294967295"}, 0xFFFFFFFFu, false, "", ""},
      {{"--seed", "0xDEADBEEF"}, 0xDEADBEEFu, false, "", ""},
      {{"--seed", "0Xff"}, 255u, false, "", ""},
      {{"--seed", "random"}, std::nullopt, true, "", ""},
      {{"--seed", "random", "--seed", "7"}, 7u, false, "", ""},
      {{"--map", "h.png"}, std::nullopt, false, "h.png", ""},
      {{"--map", "h.png", "c.png"}, std::nullopt, false, "h.png", "c.png"},
      {{"--map=h.png", "c.png", "--fps", "5"}, std::nullopt, false, "h.png", "c.png"},
      {{"--map", "h.png", "--fps", "5"}, std::nullopt, false, "h.png", ""},
      {{"--map", "a.png", "b.png", "--map", "h.png"}, std::nullopt, false, "h.png", ""},
  };
  for (const Case& C : Cases) {
    CommandLineOptions O;
    std::string Error;
    ASSERT_TRUE(Parse(C.Arguments, O, Error)) << Error;
    // Named by the last argument, since many rows begin with the same --seed or --map. The empty
    // row needs its own name here as well, because back() on an empty vector is undefined.
    const std::string Named = C.Arguments.empty() ? "(none)" : C.Arguments.back();
    EXPECT_EQ(O.Seed, C.Seed) << Named;
    EXPECT_EQ(O.RandomSeed, C.Random) << Named;
    EXPECT_EQ(O.HeightMapPath, C.Heights) << Named;
    EXPECT_EQ(O.ColourMapPath, C.Colours) << Named;
  }
}

// Mixes both ways of giving a value in one command line. A single dash is accepted as the value of
// --trace, although on its own it is an unexpected argument in the cases below. The space in "a
// b.flight" stays in the path, as each argument arrives whole and is not split again.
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
  // An exact comparison works here because 2.5 has an exact binary floating-point form.
  EXPECT_EQ(O.MouseScale, 2.5);
  EXPECT_TRUE(O.NoMouse);
  EXPECT_EQ(O.ScriptPath, "a b.flight");
}

// Compares the messages word for word, so rewording one in the parser means changing its row here.
// Several rows sit just past a limit: 589825 for --memory, 1001 for --fps, 17 for --scale and
// 4294967296 for --seed.
TEST(CommandLine, BadArgumentsSayWhatIsWrong) {
  struct Case {
    std::vector<const char*> Arguments;
    std::string Error;
  };
  // These strings must outlive the loop over Cases: the rows hold only the pointers from c_str(),
  // not copies of the text. In Straddling the last "7" is a literal of its own because a
  // hexadecimal escape takes in every hexadecimal digit after it, so writing it directly behind
  // \xA9 would change the escape.
  const std::string Long(131000, '7');
  // Exactly 64 bytes, the longest text still shown whole, so its message has no ellipsis. Long,
  // far past that, is cut to its first 64 bytes. Straddling has 66 bytes, and a cut at 64 would
  // split its two-byte character, so only the 63 bytes before it are shown.
  const std::string Exactly = Long.substr(0, 64);
  // A two-byte character at bytes 63 and 64.
  const std::string Straddling = std::string(63, '7') + "\xC3\xA9" + "7";
  // A row with several options shows which check speaks. --scale 2 has already chosen the window,
  // so --colours 256 after it is refused. --autopilot does not end a headless run, so --headless
  // still asks for --script or --frames. --head is completed to --headless, but --s, which begins
  // several options such as --scale and --seed, gets no suggestion.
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
      {{"--terminal", "--pause-unfocused"}, "--pause-unfocused is for the window only"},
      {{"--smooth=yes"}, "--smooth takes no value"},
      {{"--headless", "--frames=1", "--enhanced=640x400", "--smooth"},
       "--smooth is for the window only"},
      {{"--enhanced", "--smooth", "--fps", "0"},
       "--smooth needs ticks at a steady rate: not with --fps 0"},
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
      {{"--seed", "4294967296"},
       "--seed: '4294967296' is not random or a whole number from 0 to 4294967295 (decimal, or "
       "hexadecimal after 0x)"},
      {{"--seed=-1"},
       "--seed: '-1' is not random or a whole number from 0 to 4294967295 (decimal, or "
       "hexadecimal after 0x)"},
      {{"--seed", "0x1G"},
       "--seed: '0x1G' is not random or a whole number from 0 to 4294967295 (decimal, or "
       "hexadecimal after 0x)"},
      {{"--seed", "Random"},
       "--seed: 'Random' is not random or a whole number from 0 to 4294967295 (decimal, or "
       "hexadecimal after 0x)"},
      {{"--map"}, "--map needs a value HEIGHT.png [COLOUR.png]"},
      {{"--map="}, "--map: needs a non-empty value"},
      {{"--map", "h.png", "--seed", "1"},
       "--seed and --map both choose the landscape: give one of them"},
      {{"--window-id", "0"},
       "--window-id: '0' is not a window id (decimal, or hexadecimal after 0x)"},
      {{"--window-id", "0x"},
       "--window-id: '0x' is not a window id (decimal, or hexadecimal after 0x)"},
      {{"--window-id", "12ab"},
       "--window-id: '12ab' is not a window id (decimal, or hexadecimal after 0x)"},
      {{"--window-id", "0x100000000"},
       "--window-id: '0x100000000' is not a window id (decimal, or hexadecimal after 0x)"},
      {{"--terminal", "--window-id", "7"}, "--window-id is for the window only"},
      {{"--headless", "--frames=1", "--root"}, "--root is for the window only"},
      {{"--autopilot-seed", "-1"},
       "--autopilot-seed: '-1' is not a whole number from 0 to 4294967295"},
      {{"--headless", "--autopilot", "--script", "a.flight"},
       "--autopilot and --script both fly: give one of them"},
      {{"--headless", "--autopilot"},
       "--headless needs --script or --frames, or nothing would end the run"},
      // A mistyped option: the one it begins, or the nearest by edits.
      {{"--fsp", "30"}, "unknown option '--fsp' (did you mean --fps?)"},
      {{"--fp=30"}, "unknown option '--fp=30' (did you mean --fps?)"},
      {{"--FPS"}, "unknown option '--FPS' (did you mean --fps?)"},
      {{"-fps"}, "unknown option '-fps' (did you mean --fps?)"},
      {{"--scrip", "a"}, "unknown option '--scrip' (did you mean --script?)"},
      {{"--head"}, "unknown option '--head' (did you mean --headless?)"},
      {{"--nomouse"}, "unknown option '--nomouse' (did you mean --no-mouse?)"},
      {{"--integer-scaling"}, "unknown option '--integer-scaling' (did you mean --integer-scale?)"},
      {{"-v"}, "unknown option '-v' (did you mean -V?)"},
      {{"--s"}, "unknown option '--s' (try --help)"},
      {{"--colour"}, "unknown option '--colour' (did you mean --colours?)"},
      {{"--zebra"}, "unknown option '--zebra' (try --help)"},
      // "--" ends the options, and the program takes no other arguments.
      {{"--", "--fps", "30"}, "unexpected argument '--fps' (try --help)"},
      {{"--fps", "30", "--", "x"}, "unexpected argument 'x' (try --help)"},
      {{"-"}, "unexpected argument '-' (try --help)"},
      // What the user typed is shown with its control characters escaped.
      {{"--fps", "7\n0"}, "--fps: '7\\n0' is not a whole number from 0 to 1000"},
      {{"--fps", "7\n\x1b[2J\t\x7f"},
       "--fps: '7\\n\\e[2J\\t\\x7f' is not a whole number from 0 to 1000"},
      {{"--fly\r"}, "unknown option '--fly\\r' (try --help)"},
      // ... and cut with an ellipsis past 64 bytes, never inside a character.
      {{"--fps", Long.c_str()},
       "--fps: '" + Long.substr(0, 64) + "...' is not a whole number from 0 to 1000"},
      {{"--fps", Exactly.c_str()},
       "--fps: '" + Long.substr(0, 64) + "' is not a whole number from 0 to 1000"},
      {{"--fps", Straddling.c_str()},
       "--fps: '" + Straddling.substr(0, 63) + "...' is not a whole number from 0 to 1000"},
  };
  // EXPECT is used here rather than ASSERT, so one wrong row does not hide the results of the rows
  // after it.
  for (const Case& C : Cases) {
    CommandLineOptions O;
    std::string Error;
    EXPECT_FALSE(Parse(C.Arguments, O, Error)) << C.Error;
    EXPECT_EQ(Error, C.Error);
  }
}

// Every row of the table with every backend: taken exactly where the row
// says, so that no backend takes an option it does not serve.
TEST(CommandLine, EachBackendTakesExactlyTheOptionsItsRowsName) {
  // Program is the set of backends the parser is told the program has; Serving is what an option's
  // row must share with it to be accepted in this setting.
  struct Backend {
    const char* Name;
    std::vector<const char*> Arguments;
    BackendSet Program, Serving;
  };
  // The headless entry carries --frames=1 because a headless run with nothing to end it is
  // refused, which would hide what is being tested. With no backend named, an option is accepted
  // if it serves the window or the terminal, one of the two being enough: --scale alone passes,
  // while --screenshot alone does not.
  const Backend Backends[] = {
      {"window", {"--window"}, NativeBackends, WindowBackend},
      {"terminal", {"--terminal"}, NativeBackends, TerminalBackend},
      {"headless", {"--headless", "--frames=1"}, NativeBackends, HeadlessBackend},
      {"chosen at run time", {}, NativeBackends, WindowBackend | TerminalBackend},
      {"page", {}, PageBackend, PageBackend},
  };
  // A valid value for each kind of value, and what an option needs beside it.
  const std::map<std::string_view, const char*> Values = {
      {"N", "2"},        {"F", "1.5"}, {"DEPTH", "256"},    {"FILE", "f"},
      {"DIR", "d"},      {"ID", "7"},  {"BYTES", "300000"}, {"HEIGHT.png [COLOUR.png]", "h.png"},
      {"WxH", "640x480"}};
  // Without these companions an option would be refused for lacking its partner and not for the
  // backend, and the comparison with its row would say nothing. In the headless setting --headless
  // and --frames=1 are therefore given twice, which is accepted.
  const std::map<std::string_view, const char*> Needs = {
      {"--headless", "--frames=1"},           {"--smooth", "--enhanced"},
      {"--widescreen", "--enhanced"},         {"--record-rate", "--record=f.mp4"},
      {"--record-quality", "--record=f.mp4"}, {"--record-size", "--record=f.mp4"}};
  for (const OptionRule& Rule : OptionTable()) {
    const std::string Name(Rule.Name);
    std::string Option = Name;
    // A value in square brackets is optional, so such an option is passed as its bare name. Other
    // values are joined with an equals sign, for example --frames=2 for the kind N.
    if (!Rule.Value.empty() && !Rule.Value.starts_with("[")) {
      // A new kind of value in the option table stops the test here, with the option's name, until
      // Values has an entry for it. Values.at below would otherwise throw.
      ASSERT_TRUE(Values.contains(Rule.Value)) << "no value for " << Name;
      Option += '=';
      Option += Values.at(Rule.Value);
    }
    // Checks the table itself, before any parsing: a row marked as writing a file must not claim
    // to serve the page.
    if (Rule.Output == Writes::AFile) {
      EXPECT_FALSE(Rule.Serves.Has(PageBackend)) << Name << " writes a file; the page has none";
    }
    for (const Backend& B : Backends) {
      // A copy, so the arguments added for one option do not pile up in the backend's own list.
      // The companion goes in before the option itself. The pointer from Option.c_str() stays
      // valid because Option is not changed after this loop begins.
      std::vector<const char*> Arguments = B.Arguments;
      const auto Need = Needs.find(Rule.Name);
      if (Need != Needs.end()) Arguments.push_back(Need->second);
      Arguments.push_back(Option.c_str());
      CommandLineOptions O;
      std::string Error;
      const bool Taken = Parse(Arguments, O, Error, B.Program);
      // Checks both directions: an option accepted where its row does not serve fails, and so does
      // one refused where its row does.
      EXPECT_EQ(Taken, Rule.Serves.Has(B.Serving)) << Name << " in the " << B.Name << ": " << Error;
      // Refused for itself, or for the option it needs beside it.
      if (!Taken) {
        // Empty when the option needs nothing beside it; the check below then accepts only an
        // error about the option itself.
        const std::string_view Needed = Need != Needs.end() ? Need->second : "";
        // The refusal may name the companion, since that comes first: --record-rate with
        // --terminal is refused over --record=f.mp4, whose name is cut at the equals sign. The
        // space added after each name keeps --record from matching a message about --record-rate.
        EXPECT_TRUE(Error.starts_with(Name + " ") ||
                    (!Needed.empty() &&
                     Error.starts_with(std::string(Needed.substr(0, Needed.find('='))) + " ")))
            << Error;
      }
    }
  }
}

// Checks the wording, where the table test above checks mainly whether an option is taken. An
// option for headless runs alone is told that it needs --headless, not that it is for another
// backend. On the page the message speaks of the browser instead, and for --trace, which writes a
// file, it adds that the browser writes none.
TEST(CommandLine, RefusalsNameTheBackendsTheOptionServes) {
  struct Case {
    std::vector<const char*> Arguments;
    BackendSet Program;
    const char* Error;
  };
  const Case Cases[] = {
      {{"--terminal", "--scale=2"}, NativeBackends, "--scale is for the window only"},
      {{"--window", "--colours=256"}, NativeBackends, "--colours is for the terminal only"},
      {{"--terminal", "--trace=t"},
       NativeBackends,
       "--trace is for the window and headless runs only"},
      {{"--screenshot=s.png"}, NativeBackends, "--screenshot needs --headless"},
      // The first refused in the order given; the window chosen before the terminal.
      {{"--colours=256", "--scale=2"}, NativeBackends, "--colours is for the terminal only"},
      {{"--terminal", "--root", "--fullscreen"}, NativeBackends, "--root is for the window only"},
      {{"--headless", "--frames=1", "--threads=2", "--vsync"},
       NativeBackends,
       "--vsync is for the window only"},
      {{"--script=a.flight"}, PageBackend, "--script is not available in the browser"},
      {{"--headless", "--frames=1", "--trace=t"},
       PageBackend,
       "--trace is not available in the browser, which writes no files"},
      {{"--scale=2"}, PageBackend, "--scale is not available in the browser"},
  };
  for (const Case& C : Cases) {
    CommandLineOptions O;
    std::string Error;
    EXPECT_FALSE(Parse(C.Arguments, O, Error, C.Program)) << C.Error;
    EXPECT_EQ(Error, C.Error);
  }
}

// Repeats are not errors, whichever way their values are given: --fps 30 and then --fps=40 ends at
// 40, and --headless replaces the earlier --window. A closing -- with nothing after it is
// accepted.
TEST(CommandLine, TheLastOfRepeatedOptionsWinsAndDoubleDashEndsThem) {
  CommandLineOptions O;
  std::string Error;
  ASSERT_TRUE(Parse({"--fps", "30", "--window", "--fps=40", "--headless", "--frames", "9",
                     "--frames=3", "--no-mouse", "--no-mouse", "--"},
                    O, Error))
      << Error;
  EXPECT_EQ(O.Fps, 40);
  EXPECT_EQ(O.Backend, BackendKind::Headless);
  EXPECT_EQ(O.Frames, 3u);
  EXPECT_TRUE(O.NoMouse);
  // Parses into the options filled above, so only Version is looked at here.
  ASSERT_TRUE(Parse({"-V"}, O, Error)) << Error;
  EXPECT_TRUE(O.Version);
}

// Driven by the option table: for each rule a line must begin with its names and value and go on
// to its help text. That catches a rule left out of the help, or one whose text has slipped off
// its line.
TEST(CommandLine, HelpListsEveryRuleOfTheTableOnItsOwnLine) {
  const std::string Help = HelpText();
  std::vector<std::string> Lines;
  std::istringstream Stream(Help);
  for (std::string Line; std::getline(Stream, Line);) {
    // Keeps each line within 79 characters, so that it fits a terminal 80 columns wide.
    EXPECT_LE(Line.size(), 79u) << Line;
    Lines.push_back(Line);
  }
  for (const OptionRule& Rule : OptionTable()) {
    // Rebuilds the start of the option's line: two spaces, the short name and a comma if there is
    // one, the long name, then the value. For --frames that is "  --frames N ". A value in square
    // brackets follows the name without a space.
    std::string Names = "  ";
    if (!Rule.Alias.empty()) Names.append(Rule.Alias).append(", ");
    Names.append(Rule.Name);
    if (!Rule.Value.empty())
      Names.append(Rule.Value.starts_with("[") ? "" : " ").append(Rule.Value);
    // The closing space makes the match end at a whole word, so that an option without a value is
    // not found in the line of a longer name that begins the same way.
    Names.append(" ");
    // If the help text is a single word, find gives npos and substr then takes the whole text.
    const std::string FirstWord(Rule.Help.substr(0, Rule.Help.find(' ')));
    // The search for the first word starts behind the names, so a word that also occurs in the
    // option's own name does not count as its help text.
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

// The names are written out here and not read from the option table. A row lost from the table
// would go unnoticed by the test above, which asks only about rows that exist, but it fails here.
TEST(CommandLine, HelpNamesEveryOption) {
  const std::string Help = HelpText();
  for (const char* Option : {"--window",        "--terminal",
                             "--headless",      "--fps",
                             "--no-mouse",      "--mouse-scale",
                             "--frames",        "--script",
                             "--trace",         "--png",
                             "--screenshot",    "--memory",
                             "--export-maps",   "--help",
                             "--version",       "--scale",
                             "--fullscreen",    "--integer-scale",
                             "--square-pixels", "--screenshot-dir",
                             "--record",        "--pause-unfocused",
                             "--enhanced",      "--widescreen",
                             "--threads",       "--vsync",
                             "--no-vsync",      "--smooth"})
    EXPECT_NE(Help.find(Option), std::string::npos) << Option;
}
