/*
 * Turns the program's arguments into a CommandLineOptions by looking each name up in one table of
 * rules, whose setters check a value and store it in the member they were built for. Parsing has
 * two stages: the arguments are applied in order, so that a later option overrides an earlier one,
 * and then the combination is checked, where the options given may settle a backend that was not
 * named. The first problem found ends the parse with a one-line message. The help and version
 * texts are kept here as well.
 */
#include "platform/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/ConventionalMemory.h"
#include "platform/Quoted.h"

namespace {

using Setter = std::function<bool(CommandLineOptions&, std::string_view, std::string&)>;

// One option: its spelling, the placeholder for its value and the setter that applies it. The
// placeholder also decides the form, since the parser accepts a value only where it is not empty.
struct OptionRule {
  std::string_view Name;
  std::string_view Value;  // empty for a flag
  Setter Apply;
};

// The whole text must be the number: from_chars stops at the first character it cannot use, so
// "12x" fails on Stop, and a leading blank or plus sign fails at once. Both bounds are allowed.
// Value may have been written even when the result is false.
bool WholeNumber(std::string_view Text, long long Low, long long High, long long& Value) {
  const char* End = Text.data() + Text.size();
  auto [Stop, Status] = std::from_chars(Text.data(), End, Value);
  return !Text.empty() && Status == std::errc() && Stop == End && Value >= Low && Value <= High;
}

// The number type behind a member, with std::optional stripped, so that NumberInto casts to the
// plain number and the assignment then fills the optional.
template <typename T>
struct ValueOf {
  using Type = T;
};
template <typename T>
struct ValueOf<std::optional<T>> {
  using Type = T;
};

template <typename T>
Setter NumberInto(T CommandLineOptions::*Member, long long Low, long long High) {
  return [Member, Low, High](CommandLineOptions& O, std::string_view Text, std::string& Error) {
    long long Value = 0;
    if (!WholeNumber(Text, Low, High, Value)) {
      Error = Quoted(Text) + " is not a whole number from " + std::to_string(Low) + " to " +
              std::to_string(High);
      return false;
    }
    // The cast itself checks nothing, so a rule's bounds have to fit the member's type: 0xFFFFFFFF
    // for --frames is the largest U32.
    O.*Member = static_cast<typename ValueOf<T>::Type>(Value);
    return true;
  };
}

Setter TextInto(std::string CommandLineOptions::*Member) {
  return [Member](CommandLineOptions& O, std::string_view Text, std::string& Error) {
    // Reached by "--trace=" or an empty next argument. An empty string in the options means that
    // the option was not given, so it cannot also be a value.
    if (Text.empty()) {
      Error = "needs a non-empty value";
      return false;
    }
    O.*Member = std::string(Text);
    return true;
  };
}

Setter Flag(bool CommandLineOptions::*Member) {
  return [Member](CommandLineOptions& O, std::string_view, std::string&) {
    O.*Member = true;
    return true;
  };
}

// The last backend named wins: "--window --headless" leaves Headless.
Setter Backend(BackendKind Kind) {
  return [Kind](CommandLineOptions& O, std::string_view, std::string&) {
    O.Backend = Kind;
    return true;
  };
}

// Built on the first call and unchanged afterwards, so the parser may hold a pointer to a rule.
const std::vector<OptionRule>& Options() {
  static const std::vector<OptionRule> Table = {
      {"--help", "", Flag(&CommandLineOptions::Help)},
      {"--version", "", Flag(&CommandLineOptions::Version)},
      {"--window", "", Backend(BackendKind::Window)},
      {"--terminal", "", Backend(BackendKind::Terminal)},
      {"--headless", "", Backend(BackendKind::Headless)},
      {"--fps", "N", NumberInto(&CommandLineOptions::Fps, 0, 1000)},
      {"--no-mouse", "", Flag(&CommandLineOptions::NoMouse)},
      {"--mouse-scale", "F",
       [](CommandLineOptions& O, std::string_view Text, std::string& Error) {
         // A plain decimal, read with strtod: the web build's library has no
         // from_chars for floating point.
         const std::string Digits(Text);
         char* Stop = nullptr;
         const double Value = std::strtod(Digits.c_str(), &Stop);
         // strtod alone would also take "1e2", "-1", "inf" or "0x10", so only digits and points
         // are let through. The check on Stop then refuses "1.2.3", where reading halts at the
         // second point, and ".", where nothing is read.
         if (Digits.empty() || Digits.find_first_not_of("0123456789.") != std::string::npos ||
             Stop != Digits.c_str() + Digits.size() || Value <= 0 || Value > 100) {
           Error = Quoted(Text) + " is not a number above 0 and at most 100";
           return false;
         }
         O.MouseScale = Value;
         return true;
       }},
      {"--frames", "N", NumberInto(&CommandLineOptions::Frames, 0, 0xFFFFFFFFll)},
      {"--script", "FILE", TextInto(&CommandLineOptions::ScriptPath)},
      {"--trace", "FILE", TextInto(&CommandLineOptions::TracePath)},
      {"--png", "DIR", TextInto(&CommandLineOptions::PngDirectory)},
      {"--screenshot", "FILE", TextInto(&CommandLineOptions::ScreenshotPath)},
      {"--memory", "BYTES",
       NumberInto(&CommandLineOptions::MemorySize, 0, ConventionalMemory::MaximumSize)},
      {"--export-maps", "DIR", TextInto(&CommandLineOptions::ExportDirectory)},
      {"--scale", "N", NumberInto(&CommandLineOptions::Scale, 1, 16)},
      {"--fullscreen", "", Flag(&CommandLineOptions::Fullscreen)},
      {"--integer-scale", "", Flag(&CommandLineOptions::IntegerScale)},
      {"--square-pixels", "", Flag(&CommandLineOptions::SquarePixels)},
      {"--screenshot-dir", "DIR", TextInto(&CommandLineOptions::ScreenshotDirectory)},
      {"--record", "FILE", TextInto(&CommandLineOptions::RecordPath)},
      {"--colours", "DEPTH",
       [](CommandLineOptions& O, std::string_view Text, std::string& Error) {
         if (Text != "256" && Text != "24bit") {
           Error = Quoted(Text) + " is not 256 or 24bit";
           return false;
         }
         O.Colours = Text == "256" ? TerminalColours::Xterm256 : TerminalColours::TrueColour;
         return true;
       }},
  };
  return Table;
}

}  // namespace

// O is reset to the defaults first, but after a failure it holds whatever was applied before the
// problem was found, so it is complete only when the result is true.
bool ParseCommandLine(int Count, const char* const* Arguments, CommandLineOptions& O,
                      std::string& Error) {
  O = CommandLineOptions{};
  O.MemorySize = ConventionalMemory::DefaultSize;
  for (int K = 1; K < Count; ++K) {
    std::string_view Argument = Arguments[K];
    std::string_view Name = Argument;
    std::optional<std::string_view> Inline;
    // Only the first equals sign splits, so "--trace=a=b" gives the value "a=b". Inline stays
    // unset without one, which keeps "--fps=" (an empty value, refused by its setter) apart from
    // "--fps" (the value is the next argument).
    if (auto Equals = Argument.find('=');
        Argument.starts_with("--") && Equals != std::string_view::npos) {
      Name = Argument.substr(0, Equals);
      Inline = Argument.substr(Equals + 1);
    }
    const OptionRule* Rule = nullptr;
    for (const OptionRule& S : Options())
      if (S.Name == Name) Rule = &S;
    if (!Rule) {
      Error = Argument.starts_with("-") ? "unknown option " + Quoted(Argument)
                                        : "unexpected argument " + Quoted(Argument);
      Error += " (try --help)";
      return false;
    }
    std::string_view Value;
    if (Rule->Value.empty()) {
      if (Inline) {
        Error = std::string(Name) + " takes no value";
        return false;
      }
    } else if (Inline) {
      Value = *Inline;
    } else if (K + 1 < Count) {
      // The next argument is taken whatever it looks like, so "--trace -" works, and "--trace
      // --help" makes "--help" the path.
      Value = Arguments[++K];
    } else {
      Error = std::string(Name) + " needs a value " + std::string(Rule->Value);
      return false;
    }
    std::string Why;
    if (!Rule->Apply(O, Value, Why)) {
      Error = std::string(Name) + ": " + Why;
      return false;
    }
  }
  // A malformed option has already been refused by now, but help and version need no sensible
  // combination, so the checks below are skipped.
  if (O.Help || O.Version) return true;
  // Taken before the backend may be chosen below, yet still right afterwards, since Automatic only
  // turns into Window or Terminal.
  const bool Headless = O.Backend == BackendKind::Headless;
  // These three need a headless run unless --export-maps is given, which lifts the demand under
  // every backend.
  for (auto [Given, Name] :
       {std::pair{!O.ScriptPath.empty(), "--script"}, std::pair{!O.PngDirectory.empty(), "--png"},
        std::pair{!O.ScreenshotPath.empty(), "--screenshot"}})
    if (Given && !Headless && O.ExportDirectory.empty()) {
      Error = std::string(Name) + " needs --headless";
      return false;
    }
  // With no backend named, asking for what only the window does (the
  // terminal keeps no trace or recording) chooses the window.
  const std::pair<bool, const char*> WindowOnly[] = {
      {O.Scale.has_value(), "--scale"},
      {O.Fullscreen, "--fullscreen"},
      {O.IntegerScale, "--integer-scale"},
      {O.SquarePixels, "--square-pixels"},
      {!O.ScreenshotDirectory.empty(), "--screenshot-dir"}};
  const std::pair<bool, const char*> NotInTheTerminal[] = {{!O.TracePath.empty(), "--trace"},
                                                           {!O.RecordPath.empty(), "--record"}};
  auto AnyGiven = [](const auto& Options) {
    return std::any_of(std::begin(Options), std::end(Options),
                       [](const auto& Option) { return Option.first; });
  };
  // This has to come before the --colours check: "--scale 2 --colours 256" settles on the window
  // here and is refused below, while --colours alone still finds Automatic there and picks the
  // terminal.
  if (O.Backend == BackendKind::Automatic && (AnyGiven(WindowOnly) || AnyGiven(NotInTheTerminal)))
    O.Backend = BackendKind::Window;
  // The same for what only the terminal does.
  if (O.Colours != TerminalColours::FromEnvironment) {
    if (O.Backend == BackendKind::Automatic) O.Backend = BackendKind::Terminal;
    if (O.Backend != BackendKind::Terminal) {
      Error = "--colours is for the terminal only";
      return false;
    }
  }
  // If one of these was given, an automatic backend has become the window by now, so what is
  // refused here is a terminal or headless run asked for by name.
  for (auto [Given, Name] : WindowOnly)
    if (Given && O.Backend != BackendKind::Window) {
      Error = std::string(Name) + " is for the window only";
      return false;
    }
  // Headless passes here, unlike in the loop above, so "--headless --frames 10 --trace FILE" is
  // accepted.
  for (auto [Given, Name] : NotInTheTerminal)
    if (Given && O.Backend == BackendKind::Terminal) {
      Error = std::string(Name) + " is for the window and headless runs only";
      return false;
    }
  // Frames is tested for being given, not for its number, so "--headless --frames 0" is accepted.
  if (Headless && O.ScriptPath.empty() && !O.Frames) {
    Error = "--headless needs --script or --frames, or nothing would end the run";
    return false;
  }
  return true;
}

// The defaults and limits in this text are written by hand and have to be kept in step with the
// code: 70 is the default of Fps, and 589824 is ConventionalMemory::MaximumSize, (A000h - 1000h) *
// 16.
std::string HelpText() {
  return R"(Usage: flyover [OPTION]...
Fly over a fractal landscape. The arrow keys or the mouse steer, "<" and ">"
narrow and widen the refreshed window, "!" switches detail, Esc leaves.
In the window, a click captures the mouse and Ctrl+F10 releases it; Alt+Enter
or F11 switches fullscreen; F12 writes a screenshot.

Backends (without one of these: the window where a display can be opened,
otherwise the terminal when standard input and output are one):
  --window             show the fly-over in a window
  --terminal           show the fly-over in the terminal with coloured half
                       blocks (24-bit colour when COLORTERM is truecolor or
                       24bit, xterm-256 colours otherwise)
  --headless           no window: keys and mouse from --script, pictures and
                       traces to files
Window and terminal:
  --fps N              show at most N frames a second (default 70; 0: as fast
                       as the machine draws)
  --no-mouse           run as with no mouse driver installed
  --mouse-scale F      mickeys per pixel of mouse motion (default 1; the
                       terminal counts its picture as 960 x 720 pixels)
Terminal:
  --colours DEPTH      256: xterm-256 colours, dithered; 24bit: 24-bit colour
                       (default: as COLORTERM says)
Window:
  --scale N            open a window of N times 320 x 240 (default 3)
  --fullscreen         start in fullscreen (Alt+Enter or F11 toggles it)
  --integer-scale      scale the picture by whole multiples only
  --square-pixels      show 320 x 200 with square pixels instead of at 4:3
  --screenshot-dir DIR where F12 writes its screenshots (default: the
                       current folder)
Window and headless:
  --record FILE        record every presented frame into an animated GIF,
                       timed as shown (headless: at the rate of --fps)
  --trace FILE         one line per presented frame; '-' is standard output
  --frames N           end the run after N frames (also in the terminal)
Headless:
  --script FILE        flight script: key, mouse and frames lines
  --png DIR            every presented frame as DIR/frame-000001.png, ...
  --screenshot FILE    the last presented frame as a PNG
Machine:
  --memory BYTES       conventional memory for the maps and the frame buffer
                       (default and most 589824; 195072 are needed)
Other:
  --export-maps DIR    build the landscape, write DIR/height.png and
                       DIR/colour.png, and exit
  --help               show this help and exit
  --version            show the version and exit

Options take their value as the next argument or after '='.

Exit codes:
  0    Esc pressed, window closed, script or --frames done
  1    "Out of memory.": the map blocks were not adjacent
  2    a bad option, value or flight script, or an output file that
       cannot be created
  3    no display could be opened for the window, or no terminal for the
       terminal backend (or one that cannot place its cursor: TERM=dumb)
  4    a trace, picture or recording failed while it was written
  203  conventional memory exhausted
  255  interrupted (Ctrl-C in the terminal, SIGINT, SIGTERM, SIGHUP or
       SIGQUIT)
  other  the error number of a progress dot that could not be written
)";
}

std::string VersionText() { return "flyover 1.0.0\n"; }
