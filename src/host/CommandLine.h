// The command line: which backend, and how it is set up.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Arithmetic.h"
#include "platform/BasicMachine.h"

// Automatic: the window where a display can be opened, otherwise the
// terminal when standard input and output are one.
enum class BackendKind { Automatic, Window, Terminal, Headless };

// The terminal's colours: as COLORTERM says (24-bit where it is truecolor
// or 24bit), or forced.
// A set of backends, one bit each: those an option serves. The page is the
// web build's only backend; the native program chooses among the others.
struct BackendSet {
  unsigned Bits = 0;
  constexpr BackendSet operator|(BackendSet Other) const { return {Bits | Other.Bits}; }
  constexpr bool Has(BackendSet Other) const { return (Bits & Other.Bits) != 0; }
};
inline constexpr BackendSet WindowBackend{1}, TerminalBackend{2}, HeadlessBackend{4},
    PageBackend{8};
inline constexpr BackendSet NativeBackends = WindowBackend | TerminalBackend | HeadlessBackend;
inline constexpr BackendSet EveryBackend = NativeBackends | PageBackend;

// The backends Kind may be: Automatic is the window or the terminal.
BackendSet BackendsOf(BackendKind Kind);

// Whether an option writes a file, which the page has none of.
enum class Writes { Nothing, AFile };

enum class TerminalColours { FromEnvironment, Xterm256, TrueColour };

struct OptionRule;

struct CommandLineOptions {
  BackendKind Backend = BackendKind::Automatic;
  std::vector<const OptionRule*> Given;  // the rows of the table given, each once
  std::vector<std::string> GivenAs;      // the name each was first given by (a no by its own)
  bool Help = false;
  bool PrintSettings = false;  // the window's settings in force, then exit
  bool Version = false;
  U32 MemorySize = 0;  // set to the default by ParseCommandLine
  bool NoMouse = false;
  double MouseScale = 1.0;
  int Fps = 70;
  std::optional<U32> Frames;
  std::string ScriptPath;
  std::string TracePath;
  std::string PngDirectory;
  std::string ScreenshotPath;
  std::string ExportDirectory;
  // The world: the generator's seed (random: one from the clock), or maps
  // of the user's own.
  std::optional<U32> Seed;
  bool RandomSeed = false;
  std::string HeightMapPath;
  std::string ColourMapPath;  // empty: shaded from the heights
  // The window's size and picture, screenshots, and a recording of the flight.
  std::optional<int> Scale;
  bool Fullscreen = false;
  bool IntegerScale = false;
  bool SquarePixels = false;
  std::optional<bool> Vsync;  // given: --vsync or --no-vsync; the window's default is on
  bool PauseUnfocused = false;
  std::string ScreenshotDirectory;
  std::string RecordPath;
  // A film's pictures a second of flight time (0: one a tick), its
  // constant rate factor, and its size (0: that of the picture).
  int RecordRate = 0;
  std::optional<int> RecordQuality;
  int RecordWidth = 0;
  int RecordHeight = 0;
  TerminalColours Colours = TerminalColours::FromEnvironment;
  // The autopilot, and the screensaver's foreign window (which flies it).
  bool Autopilot = false;
  U32 AutopilotSeed = 1;
  std::optional<unsigned long> WindowId;
  bool Root = false;  // the window XSCREENSAVER_WINDOW names
  // The enhanced picture: shown at first, at EnhancedWidth x EnhancedHeight
  // (0: at the size the window or the page shows it at), across the whole
  // window, drawn on Threads threads (not given: the machine's cores, up
  // to 8).
  bool Enhanced = false;
  int EnhancedWidth = 0;
  int EnhancedHeight = 0;
  bool Widescreen = false;
  std::optional<int> Threads;
  bool Smooth = false;  // a picture at every refresh of the display, between two ticks
};

// One option of the command line: how it is written, what --help says of
// it, and how its value is taken. The table also makes the manual page and
// the shell completion.
// What an option does with its value; a yes/no names the switch it turns
// on, which its "no" turns off: --no-NAME (--NAME for an option that is a
// "--no-" itself), and Opposite where the "no" has a name of its own.
struct OptionAction {
  using Setter = std::function<bool(CommandLineOptions&, std::string_view, std::string&)>;
  OptionAction(Setter Apply) : Apply(std::move(Apply)) {}  // NOLINT: rows give setters
  OptionAction(Setter Apply, bool CommandLineOptions::*Switch, std::string_view Opposite)
      : Apply(std::move(Apply)), Switch(Switch), Opposite(Opposite) {}
  bool operator()(CommandLineOptions& Options, std::string_view Value, std::string& Error) const {
    return Apply(Options, Value, Error);
  }
  Setter Apply;
  bool CommandLineOptions::*Switch = nullptr;
  std::string_view Opposite;
};

struct OptionRule {
  using Setter = OptionAction::Setter;
  std::string_view Name;         // "--fps"
  std::string_view Alias;        // a short name such as "-h", or empty
  std::string_view Value;        // the value's placeholder ("N", "FILE"); empty for a flag;
                                 // in brackets ("[=WxH]") for a value that may follow '='
  std::string_view Section;      // the heading --help lists it under
  BackendSet Serves;             // the backends that take it
  std::string_view Help;         // one sentence, as --help shows it
  std::string_view Description;  // more for a manual page, or empty
  OptionAction Apply;
  Writes Output = Writes::Nothing;
  std::string_view Choices = {};  // the only values, space separated, for completion
};

// A key as --help and the manual page list it.
struct KeyNote {
  std::string_view Keys;
  std::string_view Effect;
};

// The keys of the flight (the program's own) and those the window keeps;
// a gamepad's controls and the page's touch screen, as the keys they type.
const std::vector<KeyNote>& FlightKeys();
const std::vector<KeyNote>& WindowKeys();
const std::vector<KeyNote>& GamepadControls();

// Every option, in the order of --help.
const std::vector<OptionRule>& OptionTable();

// The names of a yes/no option's "no" ("--no-fullscreen", "--windowed"),
// none for any other option.
std::vector<std::string> NegationsOf(const OptionRule& Rule);

// Whether the command line said yes or no to the switch Member (its value
// then is in Options), so that it wins over the settings file.
bool SwitchGiven(const CommandLineOptions& Options, bool CommandLineOptions::*Member);

// Fills Options from the arguments for the program whose backends are
// Program (the native program's, or the page), or says in Error what is
// wrong (one line, without the program's name).
bool ParseCommandLine(int Count, const char* const* Arguments, CommandLineOptions& Options,
                      std::string& Error, BackendSet Program = NativeBackends);

// What the options given leave undone, each in a line to warn about
// (without the program's name): an option that has nothing to act on, an
// output whose name says another format than it gets.
std::vector<std::string> IgnoredOptions(const CommandLineOptions& Options);

// A window id as X writes it: decimal, or hexadecimal after 0x.
std::optional<unsigned long> WindowIdOf(std::string_view Text);
// A seed of the landscape: 0 to 4294967295, decimal or hexadecimal after 0x.
std::optional<U32> SeedOf(std::string_view Text);

// The options that every backend shares.
MachineOptions MachineOptionsOf(const CommandLineOptions& Options);

std::string HelpText();
std::string VersionText();
