#include "host/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <functional>
#include <string_view>
#include <vector>

#include "host/Quoted.h"
#include "platform/ConventionalMemory.h"

namespace {

using Setter = OptionRule::Setter;

bool WholeNumber(std::string_view Text, long long Low, long long High, long long& Value) {
  const char* End = Text.data() + Text.size();
  auto [Stop, Status] = std::from_chars(Text.data(), End, Value);
  return !Text.empty() && Status == std::errc() && Stop == End && Value >= Low && Value <= High;
}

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
    O.*Member = static_cast<typename ValueOf<T>::Type>(Value);
    return true;
  };
}

Setter TextInto(std::string CommandLineOptions::*Member) {
  return [Member](CommandLineOptions& O, std::string_view Text, std::string& Error) {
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

Setter VsyncInto(bool On) {
  return [On](CommandLineOptions& O, std::string_view, std::string&) {
    O.Vsync = On;
    return true;
  };
}

Setter Backend(BackendKind Kind) {
  return [Kind](CommandLineOptions& O, std::string_view, std::string&) {
    O.Backend = Kind;
    return true;
  };
}

// The headings of --help, in the order of the table.
constexpr std::string_view Backends =
    "Backends (without one of these: the window where a display can be opened, otherwise the "
    "terminal when standard input and output are one):";
constexpr std::string_view Shown = "Window and terminal:";
constexpr std::string_view Terminal = "Terminal:";
constexpr std::string_view Window = "Window:";
constexpr std::string_view Recorded = "Window and headless:";
constexpr std::string_view Headless = "Headless:";
constexpr std::string_view Machine = "Machine:";
constexpr std::string_view Other = "Other:";

Setter ColoursInto() {
  return [](CommandLineOptions& O, std::string_view Text, std::string& Error) {
    if (Text != "256" && Text != "24bit") {
      Error = Quoted(Text) + " is not 256 or 24bit";
      return false;
    }
    O.Colours = Text == "256" ? TerminalColours::Xterm256 : TerminalColours::TrueColour;
    return true;
  };
}

Setter MouseScaleInto() {
  return [](CommandLineOptions& O, std::string_view Text, std::string& Error) {
    // A plain decimal, read with strtod: the web build's library has no
    // from_chars for floating point.
    const std::string Digits(Text);
    char* Stop = nullptr;
    const double Value = std::strtod(Digits.c_str(), &Stop);
    if (Digits.empty() || Digits.find_first_not_of("0123456789.") != std::string::npos ||
        Stop != Digits.c_str() + Digits.size() || Value <= 0 || Value > 100) {
      Error = Quoted(Text) + " is not a number above 0 and at most 100";
      return false;
    }
    O.MouseScale = Value;
    return true;
  };
}

// Line breaks Text into lines of at most Width characters, the first after
// First and the others after Indent.
std::string Wrapped(std::string_view Text, std::string_view First, std::size_t Indent) {
  constexpr std::size_t Width = 77;
  std::string Result(First);
  std::size_t Column = Result.size();
  bool LineEmpty = true;
  while (!Text.empty()) {
    const std::size_t End = std::min(Text.find(' '), Text.size());
    const std::string_view Word = Text.substr(0, End);
    Text.remove_prefix(std::min(End + 1, Text.size()));
    if (!LineEmpty && Column + 1 + Word.size() > Width) {
      Result += '\n';
      Result.append(Indent, ' ');
      Column = Indent;
      LineEmpty = true;
    }
    if (!LineEmpty) {
      Result += ' ';
      ++Column;
    }
    Result += Word;
    Column += Word.size();
    LineEmpty = false;
  }
  return Result + "\n";
}

}  // namespace

const std::vector<OptionRule>& OptionTable() {
  using O = CommandLineOptions;
  static const std::vector<OptionRule> Table = {
      {"--window", "", "", Backends, "show the fly-over in a window", "",
       Backend(BackendKind::Window)},
      {"--terminal", "", "", Backends,
       "show the fly-over in the terminal with coloured half blocks (24-bit colour when COLORTERM "
       "is truecolor or 24bit, xterm-256 colours otherwise)",
       "", Backend(BackendKind::Terminal)},
      {"--headless", "", "", Backends,
       "no window: keys and mouse from --script, pictures and traces to files", "",
       Backend(BackendKind::Headless)},
      {"--fps", "", "N", Shown,
       "show at most N frames a second (default 70; 0: as fast as the machine draws)", "",
       NumberInto(&O::Fps, 0, 1000)},
      {"--no-mouse", "", "", Shown, "run as with no mouse driver installed", "", Flag(&O::NoMouse)},
      {"--mouse-scale", "", "F", Shown,
       "mickeys per pixel of mouse motion (default 1; the terminal counts its picture as 960 x "
       "720 pixels)",
       "", MouseScaleInto()},
      {"--colours", "", "DEPTH", Terminal,
       "256: xterm-256 colours, dithered; 24bit: 24-bit colour (default: as COLORTERM says)", "",
       ColoursInto()},
      {"--scale", "", "N", Window, "open a window of N times 320 x 240 (default 3)", "",
       NumberInto(&O::Scale, 1, 16)},
      {"--fullscreen", "", "", Window, "start in fullscreen (Alt+Enter or F11 toggles it)", "",
       Flag(&O::Fullscreen)},
      {"--integer-scale", "", "", Window, "scale the picture by whole multiples only", "",
       Flag(&O::IntegerScale)},
      {"--square-pixels", "", "", Window, "show 320 x 200 with square pixels instead of at 4:3", "",
       Flag(&O::SquarePixels)},
      {"--vsync", "", "", Window,
       "present each frame at the display's refresh, where it offers that (the default); frames "
       "still come at --fps",
       "", VsyncInto(true)},
      {"--no-vsync", "", "", Window, "present each frame at once, even in mid-refresh", "",
       VsyncInto(false)},
      {"--screenshot-dir", "", "DIR", Window,
       "where F12 writes its screenshots (default: the current folder)", "",
       TextInto(&O::ScreenshotDirectory)},
      {"--record", "", "FILE", Recorded,
       "record every presented frame into an animated GIF, timed as shown (headless: at the rate "
       "of --fps)",
       "", TextInto(&O::RecordPath)},
      {"--trace", "", "FILE", Recorded, "one line per presented frame; '-' is standard output",
       "Each line gives the frame's number, the flight state it was drawn with and the CRC-32 of "
       "the frame buffer and of video memory (docs/flight-scripts.md).",
       TextInto(&O::TracePath)},
      {"--frames", "", "N", Recorded, "end the run after N frames (also in the terminal)", "",
       NumberInto(&O::Frames, 0, 0xFFFFFFFFll)},
      {"--script", "", "FILE", Headless, "flight script: key, mouse and frames lines",
       "The keys, mouse motion and frame counts of a headless run (docs/flight-scripts.md).",
       TextInto(&O::ScriptPath)},
      {"--png", "", "DIR", Headless, "every presented frame as DIR/frame-000001.png, ...", "",
       TextInto(&O::PngDirectory)},
      {"--screenshot", "", "FILE", Headless, "the last presented frame as a PNG", "",
       TextInto(&O::ScreenshotPath)},
      {"--memory", "", "BYTES", Machine,
       "conventional memory for the maps and the frame buffer (default and most 589824; 195072 "
       "are needed)",
       "", NumberInto(&O::MemorySize, 0, ConventionalMemory::MaximumSize)},
      {"--export-maps", "", "DIR", Other,
       "build the landscape, write DIR/height.png and DIR/colour.png, and exit", "",
       TextInto(&O::ExportDirectory)},
      {"--help", "-h", "", Other, "show this help and exit", "", Flag(&O::Help)},
      {"--version", "", "", Other, "show the version and exit", "", Flag(&O::Version)},
  };
  return Table;
}

namespace {

const OptionRule* RuleNamed(std::string_view Name) {
  for (const OptionRule& Rule : OptionTable())
    if (Rule.Name == Name || (!Rule.Alias.empty() && Rule.Alias == Name)) return &Rule;
  return nullptr;
}

}  // namespace

bool ParseCommandLine(int Count, const char* const* Arguments, CommandLineOptions& O,
                      std::string& Error) {
  O = CommandLineOptions{};
  O.MemorySize = ConventionalMemory::DefaultSize;
  for (int K = 1; K < Count; ++K) {
    std::string_view Argument = Arguments[K];
    std::string_view Name = Argument;
    std::optional<std::string_view> Inline;
    if (auto Equals = Argument.find('=');
        Argument.starts_with("--") && Equals != std::string_view::npos) {
      Name = Argument.substr(0, Equals);
      Inline = Argument.substr(Equals + 1);
    }
    const OptionRule* Rule = RuleNamed(Name);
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
  if (O.Help || O.Version) return true;
  const bool Headless = O.Backend == BackendKind::Headless;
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
      {O.Vsync.has_value(), O.Vsync.value_or(true) ? "--vsync" : "--no-vsync"},
      {!O.ScreenshotDirectory.empty(), "--screenshot-dir"}};
  const std::pair<bool, const char*> NotInTheTerminal[] = {{!O.TracePath.empty(), "--trace"},
                                                           {!O.RecordPath.empty(), "--record"}};
  auto AnyGiven = [](const auto& Options) {
    return std::any_of(std::begin(Options), std::end(Options),
                       [](const auto& Option) { return Option.first; });
  };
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
  for (auto [Given, Name] : WindowOnly)
    if (Given && O.Backend != BackendKind::Window) {
      Error = std::string(Name) + " is for the window only";
      return false;
    }
  for (auto [Given, Name] : NotInTheTerminal)
    if (Given && O.Backend == BackendKind::Terminal) {
      Error = std::string(Name) + " is for the window and headless runs only";
      return false;
    }
  if (Headless && O.ScriptPath.empty() && !O.Frames) {
    Error = "--headless needs --script or --frames, or nothing would end the run";
    return false;
  }
  return true;
}

MachineOptions MachineOptionsOf(const CommandLineOptions& O) {
  MachineOptions Machine;
  Machine.MemorySize = O.MemorySize;
  Machine.MouseInstalled = !O.NoMouse;
  Machine.FrameLimit = O.Frames;
  Machine.Fps = O.Fps;
  Machine.MouseScale = O.MouseScale;
  return Machine;
}

std::string HelpText() {
  std::string Text = R"(Usage: flyover [OPTION]...
Fly over a fractal landscape. The arrow keys or the mouse steer, "<" and ">"
narrow and widen the refreshed window, "!" switches detail, Esc leaves.
In the window, a click captures the mouse and Ctrl+F10 releases it; Alt+Enter
or F11 switches fullscreen; F12 writes a screenshot; Ctrl+F9 shows the frame
timing in the title bar.
)";
  constexpr std::size_t HelpColumn = 23;
  std::string_view Section;
  for (const OptionRule& Rule : OptionTable()) {
    if (Rule.Section != Section) {
      Section = Rule.Section;
      if (Section == Backends) Text += '\n';
      Text += Wrapped(Section, "", 0);
    }
    std::string Names = "  ";
    if (!Rule.Alias.empty()) Names.append(Rule.Alias).append(", ");
    Names.append(Rule.Name);
    if (!Rule.Value.empty()) Names.append(" ").append(Rule.Value);
    Names.resize(std::max(Names.size() + 1, HelpColumn), ' ');
    Text += Wrapped(Rule.Help, Names, HelpColumn);
  }
  return Text + R"(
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
