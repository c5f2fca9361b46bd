/*
 * Turns the program's arguments into a CommandLineOptions, refuses combinations that cannot run
 * and writes the help text, all from one table of option rules. ParseCommandLine looks an argument
 * up in OptionTable, works out from the rule's placeholder whether a value follows, and calls the
 * rule's setter to check and store it. The rule is then noted in Options.Given, which later steps
 * read to pick the window or the terminal and to refuse options the backend does not serve. The
 * checks between options come after the loop, once later arguments have overwritten earlier ones.
 * IgnoredOptions and MachineOptionsOf read the finished options, so they belong after a successful
 * parse.
 */
#include "host/CommandLine.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <functional>
#include <string_view>
#include <vector>

#include "host/capture/RecordingKind.h"
#include "host/common/ExitCodes.h"
#include "host/common/Quoted.h"
#include "platform/ConventionalMemory.h"

namespace {

using Setter = OptionRule::Setter;

// from_chars takes neither leading blanks nor a '+', and Stop == End turns away anything left
// over, so " 12" and "12x" both fail. Low and High are themselves allowed. Value may have been
// written even when the answer is false ("2000" against a High of 1000 leaves 2000 in it), so
// callers read it only after true.
bool WholeNumber(std::string_view Text, long long Low, long long High, long long& Value) {
  const char* End = Text.data() + Text.size();
  auto [Stop, Status] = std::from_chars(Text.data(), End, Value);
  return !Text.empty() && Status == std::errc() && Stop == End && Value >= Low && Value <= High;
}

// Gives the plain type inside a member that may be a std::optional, so that NumberInto can cast to
// the number itself: int for int and for std::optional<int> alike.
template <typename T>
struct ValueOf {
  using Type = T;
};
template <typename T>
struct ValueOf<std::optional<T>> {
  using Type = T;
};

// Makes the setter of a whole-number option. The text is read as a long long and cast to the
// member's type after the range check, so Low and High must lie within that type: for 0 to
// 0xFFFFFFFF the member has to hold 32 unsigned bits. A refused value leaves the member as it was.
template <typename T>
Setter NumberInto(T CommandLineOptions::*Member, long long Low, long long High) {
  return
      [Member, Low, High](CommandLineOptions& Options, std::string_view Text, std::string& Error) {
        long long Value = 0;
        if (!WholeNumber(Text, Low, High, Value)) {
          Error = Quoted(Text) + " is not a whole number from " + std::to_string(Low) + " to " +
                  std::to_string(High);
          return false;
        }
        Options.*Member = static_cast<typename ValueOf<T>::Type>(Value);
        return true;
      };
}

// An empty text is refused, which lets later checks take an empty path to mean that the option was
// not given, as ParseCommandLine does with ScriptPath. "--script=" therefore fails here.
Setter TextInto(std::string CommandLineOptions::*Member) {
  return [Member](CommandLineOptions& Options, std::string_view Text, std::string& Error) {
    if (Text.empty()) {
      Error = "needs a non-empty value";
      return false;
    }
    Options.*Member = std::string(Text);
    return true;
  };
}

// Used bare for --help, --version and --print-settings, which work one way only. Flag wraps the
// same setter together with the member, and that member is what NegationsOf needs to make a "no".
Setter Set(bool CommandLineOptions::*Member) {
  return [Member](CommandLineOptions& Options, std::string_view, std::string&) {
    Options.*Member = true;
    return true;
  };
}

// A yes/no: its "no" is generated from it.
OptionAction Flag(bool CommandLineOptions::*Member, std::string_view Opposite = {}) {
  return {Set(Member), Member, Opposite};
}

// --vsync and --no-vsync are two rows of the table, each with its own setter, instead of a Flag
// with a generated "no". RuleNamed finds both by name, and when both are given the later one
// decides.
Setter VsyncInto(bool On) {
  return [On](CommandLineOptions& Options, std::string_view, std::string&) {
    Options.Vsync = On;
    return true;
  };
}

// The backend options write the same field, so the last one given wins. Their rows serve more than
// the backend they name: with "--window --headless" the --window rule is still in Options.Given,
// and would be refused as not serving headless runs if it served the window alone.
Setter Backend(BackendKind Kind) {
  return [Kind](CommandLineOptions& Options, std::string_view, std::string&) {
    Options.Backend = Kind;
    return true;
  };
}

// The headings of --help, in the order of the table.
constexpr std::string_view Backends =
    "Backends (without one of these: the window where a display can be opened, otherwise the "
    "terminal when standard input and output are one):";
// HelpText prints a heading whenever a row's section differs from that of the row before, so the
// rows of one section must stand together in the table; a stray row would print its heading a
// second time.
constexpr std::string_view Shown = "Window and terminal:";
constexpr std::string_view Terminal = "Terminal:";
constexpr std::string_view Window = "Window:";
constexpr std::string_view Recorded = "Window and headless:";
constexpr std::string_view Headless = "Headless:";
constexpr std::string_view Enhanced = "Enhanced picture (window and headless):";
constexpr std::string_view Machine = "Machine:";
constexpr std::string_view Piloted = "Autopilot and screensaver:";
constexpr std::string_view Worlds = "Landscape (every backend):";
constexpr std::string_view Other = "Other:";

// The match is exact, so "24Bit" is refused. The two words also stand in the option's row and its
// help, which have to change with them.
Setter ColoursInto() {
  return [](CommandLineOptions& Options, std::string_view Text, std::string& Error) {
    if (Text != "256" && Text != "24bit") {
      Error = Quoted(Text) + " is not 256 or 24bit";
      return false;
    }
    Options.Colours = Text == "256" ? TerminalColours::Xterm256 : TerminalColours::TrueColour;
    return true;
  };
}

// Switches the autopilot on as well, then hands the text to a number setter made on the spot. A
// --no-autopilot that comes later still switches the pilot off, as the last option given counts.
Setter AutopilotSeedInto() {
  return [](CommandLineOptions& Options, std::string_view Text, std::string& Error) {
    Options.Autopilot = true;
    return NumberInto(&CommandLineOptions::AutopilotSeed, 0, 0xFFFFFFFFll)(Options, Text, Error);
  };
}

// After success exactly one of RandomSeed and Seed is set, whatever an earlier --seed left:
// "--seed random --seed 5" ends with RandomSeed false and Seed 5, the reverse order with
// RandomSeed true and Seed empty. "random" has to be in lower case; any other text goes to SeedOf.
Setter SeedInto() {
  return [](CommandLineOptions& Options, std::string_view Text, std::string& Error) {
    Options.RandomSeed = Text == "random";
    Options.Seed = Options.RandomSeed ? std::nullopt : SeedOf(Text);
    if (!Options.RandomSeed && !Options.Seed)
      Error = Quoted(Text) +
              " is not random or a whole number from 0 to 4294967295 (decimal, or "
              "hexadecimal after 0x)";
    return Options.RandomSeed || Options.Seed;
  };
}

// The height map, and the colour map when a second file follows it (the
// parser joins the two with a NUL, which no path holds).
Setter MapInto() {
  return [](CommandLineOptions& Options, std::string_view Text, std::string& Error) {
    // With one file there is no NUL: Split is npos, substr takes the whole text and the colour
    // path becomes empty, which also clears the colour map of an earlier --map. For "h.png", NUL,
    // "c.png" Split is 5 and the colour path starts at 6.
    const std::size_t Split = Text.find('\0');
    Options.HeightMapPath = std::string(Text.substr(0, Split));
    Options.ColourMapPath =
        Split == std::string_view::npos ? "" : std::string(Text.substr(Split + 1));
    if (Options.HeightMapPath.empty()) Error = "needs a non-empty value";
    return !Options.HeightMapPath.empty();
  };
}

// The optional doubles as the verdict: WindowIdOf gives nothing for a bad id, so there is no
// separate flag that could disagree with the stored value.
Setter WindowIdInto() {
  return [](CommandLineOptions& Options, std::string_view Text, std::string& Error) {
    Options.WindowId = WindowIdOf(Text);
    if (!Options.WindowId)
      Error = Quoted(Text) + " is not a window id (decimal, or hexadecimal after 0x)";
    return Options.WindowId.has_value();
  };
}

Setter MouseScaleInto() {
  return [](CommandLineOptions& Options, std::string_view Text, std::string& Error) {
    // A plain decimal, read with strtod: the web build's library has no
    // from_chars for floating point.
    const std::string Digits(Text);
    char* Stop = nullptr;
    const double Value = std::strtod(Digits.c_str(), &Stop);
    // The test for digits and dots keeps out what strtod would otherwise accept: signs, blanks,
    // exponents, hexadecimal, "inf" and "nan". Stop catches the rest: "1.2.3" stops at its second
    // dot, and "." converts nothing.
    if (Digits.empty() || Digits.find_first_not_of("0123456789.") != std::string::npos ||
        Stop != Digits.c_str() + Digits.size() || Value <= 0 || Value > 100) {
      Error = Quoted(Text) + " is not a number above 0 and at most 100";
      return false;
    }
    Options.MouseScale = Value;
    return true;
  };
}

// The smallest and largest enhanced pictures, as the renderer draws them.
constexpr int SmallestWidth = 320, SmallestHeight = 200;
constexpr int LargestWidth = 7680, LargestHeight = 4320;

Setter EnhancedInto() {
  return [](CommandLineOptions& Options, std::string_view Text, std::string& Error) {
    Options.Enhanced = true;
    // 0 stands for no size given. Going back to it first means that a plain --enhanced after
    // "--enhanced=640x400" drops the earlier size.
    Options.EnhancedWidth = Options.EnhancedHeight = 0;
    if (Text.empty()) return true;
    // In "1920x1080" the x is at index 4, so W is read from "1920" and H from "1080". A second x
    // ends up in the height's text and fails WholeNumber, and so does a missing number, as in
    // "1920x".
    const std::size_t By = Text.find_first_of("xX");
    long long W = 0, H = 0;
    if (By == std::string_view::npos ||
        !WholeNumber(Text.substr(0, By), SmallestWidth, LargestWidth, W) ||
        !WholeNumber(Text.substr(By + 1), SmallestHeight, LargestHeight, H)) {
      Error = Quoted(Text) + " is not a size WxH from " + std::to_string(SmallestWidth) + "x" +
              std::to_string(SmallestHeight) + " to " + std::to_string(LargestWidth) + "x" +
              std::to_string(LargestHeight);
      return false;
    }
    Options.EnhancedWidth = static_cast<int>(W);
    Options.EnhancedHeight = static_cast<int>(H);
    return true;
  };
}

// The size of a film: even, for the encoders that halve the colours'
// resolution.
Setter RecordSizeInto() {
  return [](CommandLineOptions& O, std::string_view Text, std::string& Error) {
    const std::size_t By = Text.find_first_of("xX");
    long long W = 0, H = 0;
    // The conditions run from left to right, so W and H are tested for oddness only once both have
    // been read and lie in range: 640x480 passes, 641x480 is refused.
    if (By == std::string_view::npos || !WholeNumber(Text.substr(0, By), 16, LargestWidth, W) ||
        !WholeNumber(Text.substr(By + 1), 16, LargestHeight, H) || W % 2 || H % 2) {
      Error = Quoted(Text) + " is not a size WxH of even numbers from 16x16 to " +
              std::to_string(LargestWidth) + "x" + std::to_string(LargestHeight);
      return false;
    }
    O.RecordWidth = static_cast<int>(W);
    O.RecordHeight = static_cast<int>(H);
    return true;
  };
}

// Line breaks Text into lines of at most Width characters, the first after
// First and the others after Indent.
std::string Wrapped(std::string_view Text, std::string_view First, std::size_t Indent) {
  // The first word goes straight after First, however long First is, because LineEmpty starts as
  // true. From then on a word needs its own length and one space: at column 70 a word of 6
  // characters ends at 77 and stays, one of 7 goes to the next line. A word longer than a line is
  // not cut.
  constexpr std::size_t Width = 77;
  std::string Result(First);
  std::size_t Column = Result.size();
  bool LineEmpty = true;
  while (!Text.empty()) {
    // find gives npos at the last word, so End falls back to the length of the text, and the
    // smaller of End + 1 and that length keeps remove_prefix within the text.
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

// A row gives, in order: name, alias, value placeholder, help section, backends served, help, a
// longer note that HelpText does not print, and the setter; some add what the option writes. The
// placeholder also steers ParseCommandLine: empty means no value, a leading "[" an optional one, "
// [" further in a second value that may follow, and anything else a required one.
const std::vector<OptionRule>& OptionTable() {
  using Options = CommandLineOptions;
  // Built on the first call and not changed afterwards, so pointers to its rows stay good.
  // Options.Given keeps such pointers, and the parser compares them to tell whether an option was
  // given before.
  static const std::vector<OptionRule> Table = {
      {"--window", "", "", Backends, NativeBackends, "show the fly-over in a window", "",
       Backend(BackendKind::Window)},
      {"--terminal", "", "", Backends, NativeBackends,
       "show the fly-over in the terminal with coloured half blocks (24-bit colour when COLORTERM "
       "is truecolor or 24bit, xterm-256 colours otherwise)",
       "For its first three seconds of ticks it writes \"Esc leaves\" over the picture: Ctrl-C "
       "is a key to the program there, as on the old PC, and leaves only during the dots.",
       Backend(BackendKind::Terminal)},
      {"--headless", "", "", Backends, EveryBackend,
       "no window: keys and mouse from --script, pictures and traces to files", "",
       Backend(BackendKind::Headless)},
      {"--fps", "", "N", Shown, EveryBackend,
       "show at most N frames a second (default 70; 0: as fast as the machine draws)", "",
       NumberInto(&Options::Fps, 0, 1000)},
      {"--no-mouse", "", "", Shown, EveryBackend, "run as with no mouse driver installed", "",
       Flag(&Options::NoMouse)},
      {"--mouse-scale", "", "F", Shown, EveryBackend,
       "mickeys per pixel of mouse motion (default 1; the terminal counts its picture as 960 x "
       "720 pixels)",
       "", MouseScaleInto()},
      {"--colours", "", "DEPTH", Terminal, TerminalBackend,
       "256: xterm-256 colours, dithered; 24bit: 24-bit colour (default: as COLORTERM says)", "",
       ColoursInto(), Writes::Nothing, "256 24bit"},
      {"--scale", "", "N", Window, WindowBackend, "open a window of N times 320 x 240 (default 3)",
       "", NumberInto(&Options::Scale, 1, 16)},
      {"--fullscreen", "", "", Window, WindowBackend,
       "start in fullscreen (Alt+Enter or F11 toggles it)", "",
       Flag(&Options::Fullscreen, "--windowed")},
      {"--integer-scale", "", "", Window, WindowBackend,
       "crisp pixels: whole factors per axis, 5 x 6 for the 4:3 shape where the window holds "
       "1600 x 1200, otherwise the pair nearest that shape (3 x 3 at 960 x 720)",
       "Each picture row is then equally tall and each column equally wide. Of the factor pairs "
       "that fit the window, the one nearest the pixel shape of 4:3 (1.2 times taller than wide) "
       "is shown, the largest of equally near ones: 5 x 6 (1600 x 1200) and 10 x 12 exactly, "
       "4 x 5 (1280 x 1000) in 1920 x 1080, 3 x 3 (960 x 600) in 960 x 720; with "
       "--square-pixels the largest equal pair.",
       Flag(&Options::IntegerScale)},
      {"--square-pixels", "", "", Window, WindowBackend,
       "show 320 x 200 with square pixels instead of at 4:3", "", Flag(&Options::SquarePixels)},
      {"--vsync", "", "", Window, WindowBackend,
       "present each frame at the display's refresh, where it offers that (the default); frames "
       "still come at --fps",
       "", VsyncInto(true)},
      {"--no-vsync", "", "", Window, WindowBackend,
       "present each frame at once, even in mid-refresh", "", VsyncInto(false)},
      {"--pause-unfocused", "", "", Window, WindowBackend,
       "pause while the window has no focus, until it has it again", "",
       Flag(&Options::PauseUnfocused)},
      {"--print-settings", "", "", Window, WindowBackend,
       "show where the settings file is and each window setting in force (from the command "
       "line, the file or the default), and exit",
       "", Set(&Options::PrintSettings)},
      {"--screenshot-dir", "", "DIR", Window, WindowBackend,
       "where F12 writes its screenshots (default: the current folder)", "",
       TextInto(&Options::ScreenshotDirectory), Writes::AFile},
      {"--record", "", "FILE", Recorded, WindowBackend | HeadlessBackend,
       "record every presented frame, timed as shown (headless: at the rate of --fps): FILE.gif "
       "an animated GIF, FILE.mp4 H.264, FILE.webm VP9, FILE.mkv lossless FFV1",
       "The film's picture is the exact picture enlarged to 1600x1200 (whole factors, 4:3), or "
       "the enhanced picture at its size; headless, the same flight gives the same pictures on "
       "every run, and the same bytes (README: Films of a flight). A name of any other "
       "extension gets the animated GIF, said in a warning.",
       TextInto(&Options::RecordPath), Writes::AFile},
      {"--record-quality", "", "N", Recorded, WindowBackend | HeadlessBackend,
       "a film's constant rate factor: lower is finer and larger (.mp4 0 to 51, default 17; .webm "
       "0 to 63, default 32; .mkv is lossless)",
       "", NumberInto(&Options::RecordQuality, 0, 63)},
      {"--record-size", "", "WxH", Recorded, WindowBackend | HeadlessBackend,
       "a film of W x H pixels (even, 16x16 to 7680x4320), the picture scaled to it", "",
       RecordSizeInto()},
      {"--trace", "", "FILE", Recorded, WindowBackend | HeadlessBackend,
       "one line per presented frame; '-' is standard output",
       "Each line gives the frame's number, the flight state it was drawn with and the CRC-32 of "
       "the frame buffer and of video memory (docs/flight-scripts.md).",
       TextInto(&Options::TracePath), Writes::AFile},
      {"--frames", "", "N", Recorded, EveryBackend,
       "end the run after N frames (also in the terminal)", "",
       NumberInto(&Options::Frames, 0, 0xFFFFFFFFll)},
      {"--script", "", "FILE", Headless, HeadlessBackend,
       "flight script: key, mouse and frames lines",
       "The keys, mouse motion and frame counts of a headless run (docs/flight-scripts.md).",
       TextInto(&Options::ScriptPath)},
      {"--png", "", "DIR", Headless, HeadlessBackend,
       "every presented frame as DIR/frame-000001.png, ...", "", TextInto(&Options::PngDirectory),
       Writes::AFile},
      {"--screenshot", "", "FILE", Headless, HeadlessBackend, "the last presented frame as a PNG",
       "", TextInto(&Options::ScreenshotPath), Writes::AFile},
      {"--record-rate", "", "N", Headless, HeadlessBackend,
       "a film of N pictures a second of flight time (1 to 240), blended between the ticks as "
       "--smooth blends them",
       "With --enhanced the pictures lag one tick, as --smooth shows them; the exact picture is "
       "the latest tick's.",
       NumberInto(&Options::RecordRate, 1, 240)},
      {"--autopilot", "", "", Piloted, NativeBackends,
       "fly by itself, endlessly, through the program's own keys and mouse; a real key or mouse "
       "motion hands the flight back",
       "The pilot sends keystrokes and mouse motion as a person would, once a frame: it turns "
       "gently, changes speed and now and then the detail, never stands still for long and never "
       "presses Esc. Headless it flies the same flight every time for one seed, so --frames N "
       "with --trace records a reproducible flight.",
       Flag(&Options::Autopilot)},
      {"--autopilot-seed", "", "N", Piloted, NativeBackends,
       "the autopilot's seed: one seed, one flight (default 1; implies --autopilot)", "",
       AutopilotSeedInto()},
      {"--window-id", "", "ID", Piloted, WindowBackend,
       "screensaver: fly by autopilot in the existing X window ID (decimal or 0x hex); a key, "
       "a click, mouse motion or SIGTERM ends it with exit code 0",
       "The enhanced picture fills the whole window (--no-widescreen: at 4:3 between black "
       "bars), and nothing is written on standard output. The window keeps its title, the "
       "mouse is not captured, the window keys do nothing, and the window is left on the display "
       "when the run ends.",
       WindowIdInto()},
      {"--root", "", "", Piloted, WindowBackend,
       "screensaver: as --window-id, in the window that XSCREENSAVER_WINDOW names",
       "This is how xscreensaver starts its hacks; without --window-id or a backend named, "
       "XSCREENSAVER_WINDOW alone does the same.",
       Flag(&Options::Root)},
      {"--enhanced",
       "",
       "[=WxH]",
       Enhanced,
       WindowBackend | HeadlessBackend | PageBackend,
       "show the enhanced picture: the same flight drawn finer, at the window's size, or at W x H "
       "(320x200 to 7680x4320; needed headless) scaled to the window",
       "The exact program runs underneath frame for frame, so --trace is the same with or "
       "without it; the window, F12, --screenshot, --png and --record show the enhanced "
       "picture. In the window F8 switches between the enhanced and the exact picture.",
       {EnhancedInto(), &Options::Enhanced, {}}},
      {"--widescreen", "", "", Enhanced, WindowBackend | PageBackend,
       "with --enhanced in the window: fill the window's whole width, seeing more to the sides, "
       "instead of a 4:3 picture between bars",
       "", Flag(&Options::Widescreen)},
      {"--threads", "", "N", Enhanced, EveryBackend,
       "draw the enhanced picture on N threads (1 to 64; default: the machine's cores, at most 8, "
       "of which the window and the page use as few as draw each picture within about 4 ms; "
       "the page draws on one unless it is served cross-origin isolated)",
       "", NumberInto(&Options::Threads, 1, 64)},
      {"--smooth", "", "", Enhanced, WindowBackend | PageBackend,
       "with --enhanced, in the window and the browser: a picture at every refresh of the display, "
       "the camera moving between the last two ticks; the ticks stay at --fps",
       "The pictures lag one tick behind the flight, which runs frame for frame as without it, so "
       "--trace is the same. Pictures the machine has no time for are left out, never ticks; a "
       "hidden or minimised window draws none while the flight goes on.",
       Flag(&Options::Smooth)},
      {"--seed", "", "N", Worlds, EveryBackend,
       "grow the landscape from seed N (0 to 4294967295, or 0x hex; default 0, the original "
       "world); random: a seed from the clock, said on standard error",
       "Every seed is another world, the same on every run, machine and backend: the terrain, "
       "its colours and every frame follow from it. The screensaver flies a new world at each "
       "start unless a seed is given. The window's title names a seed other than 0.",
       SeedInto()},
      {"--map", "", "HEIGHT.png [COLOUR.png]", Worlds, NativeBackends,
       "fly over a height map of your own (greyscale 8 or 16 bits, or RGB by its luminance; 16 x "
       "16 to 8192 x 8192), coloured by COLOUR.png of the same size or shaded from the heights",
       "A map of another size is resampled to the program's 256 x 256 (averaged over the cells "
       "it covers when reducing, bilinear when enlarging, the map wrapping at its edges); the "
       "full range of grey levels spans the heights 0 to 255, and each colour becomes the "
       "palette's nearest in OKLab. Maps that --export-maps wrote fly their landscape again "
       "exactly.",
       MapInto()},
      {"--memory", "", "BYTES", Machine, EveryBackend,
       "conventional memory for the maps and the frame buffer (default and most 589824; 195072 "
       "are needed)",
       "", NumberInto(&Options::MemorySize, 0, ConventionalMemory::MaximumSize)},
      {"--export-maps", "", "DIR", Other, NativeBackends,
       "build the landscape, write DIR/height.png and DIR/colour.png, and exit", "",
       TextInto(&Options::ExportDirectory), Writes::AFile},
      {"--help", "-h", "", Other, EveryBackend, "show this help and exit", "", Set(&Options::Help)},
      {"--version", "-V", "", Other, EveryBackend, "show the version and exit", "",
       Set(&Options::Version)},
  };
  return Table;
}

namespace {

// Names are compared exactly, case included; it is the guess for a mistyped name that ignores
// case. The pointer leads into the static table, and null means that no row has this name or
// alias.
const OptionRule* RuleNamed(std::string_view Name) {
  for (const OptionRule& Rule : OptionTable())
    if (Rule.Name == Name || (!Rule.Alias.empty() && Rule.Alias == Name)) return &Rule;
  return nullptr;
}

// The yes/no option whose "no" Name is.
const OptionRule* NegatedRule(std::string_view Name) {
  // Asked only after RuleNamed has found nothing, so a name with a row of its own, such as
  // --no-vsync, is not taken for the "no" of another option.
  for (const OptionRule& Rule : OptionTable())
    for (const std::string& No : NegationsOf(Rule))
      if (No == Name) return &Rule;
  return nullptr;
}

// Handles A to Z alone and so does not depend on the locale, unlike std::tolower.
char Lower(char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C; }

// Edits from A to B, ignoring case: insertions, deletions, substitutions
// and swaps of two neighbours, one each.
std::size_t EditDistance(std::string_view A, std::string_view B) {
  std::vector<std::vector<std::size_t>> D(A.size() + 1, std::vector<std::size_t>(B.size() + 1));
  for (std::size_t I = 0; I <= A.size(); ++I) D[I][0] = I;
  for (std::size_t J = 0; J <= B.size(); ++J) D[0][J] = J;
  for (std::size_t I = 1; I <= A.size(); ++I)
    for (std::size_t J = 1; J <= B.size(); ++J) {
      const bool Same = Lower(A[I - 1]) == Lower(B[J - 1]);
      D[I][J] = std::min({D[I - 1][J] + 1, D[I][J - 1] + 1, D[I - 1][J - 1] + (Same ? 0 : 1)});
      if (I > 1 && J > 1 && Lower(A[I - 1]) == Lower(B[J - 2]) &&
          Lower(A[I - 2]) == Lower(B[J - 1]))
        D[I][J] = std::min(D[I][J], D[I - 2][J - 2] + 1);
    }
  return D[A.size()][B.size()];
}

// The option a mistyped Name most likely meant: the only one it begins, or
// the nearest by edits, at most one edit for every three letters of the
// option's name. Empty when none is near.
std::string_view NearestOption(std::string_view Name) {
  // "--full" begins only --fullscreen, so that is the answer at once. "--reco" begins --record and
  // the three options named after it, so the edits decide: --record is 2 edits away, and 2 * 3
  // does not exceed its 6 letters.
  std::string_view Begun;
  int Begins = 0;
  for (const OptionRule& Rule : OptionTable())
    if (Name.size() > 2 && Rule.Name.starts_with(Name)) {
      Begun = Rule.Name;
      ++Begins;
    }
  if (Begins == 1) return Begun;
  std::string_view Nearest;
  std::size_t Best = 0;
  for (const OptionRule& Rule : OptionTable())
    for (const std::string_view Candidate : {Rule.Name, Rule.Alias}) {
      if (Candidate.empty()) continue;
      // The leading dashes do not count as letters. An alias has a single letter, which leaves no
      // room for an edit, so it is suggested only when nothing but the case differs: "-H" finds
      // "-h".
      const std::size_t Letters = Candidate.size() - Candidate.find_first_not_of('-');
      const std::size_t Edits = EditDistance(Name, Candidate);
      // The strict comparison keeps the option that stands first in the table when two are equally
      // near. Best means nothing until Nearest is set, hence the test for an empty Nearest.
      if (Edits * 3 <= Letters && (Nearest.empty() || Edits < Best)) {
        Nearest = Candidate;
        Best = Edits;
      }
    }
  return Nearest;
}

// Shows the argument as typed but guesses from the name alone, so that a value does not count as
// edits: "--sacle=3" is quoted whole and still leads to --scale.
std::string UnknownOption(std::string_view Argument, std::string_view Name) {
  std::string Message = "unknown option " + Quoted(Argument);
  const std::string_view Nearest = NearestOption(Name);
  if (Nearest.empty()) return Message + " (try --help)";
  Message.append(" (did you mean ").append(Nearest).append("?)");
  return Message;
}

// The first option given that none of Backends serves, by the name it was
// given (empty: none).
std::string FirstNotServing(const CommandLineOptions& Options, BackendSet Backends,
                            const OptionRule*& Rule) {
  // Given and GivenAs run in parallel: entry K of the second is the spelling under which rule K
  // was first given. Whoever appends to one must append to the other. Rule is written only when an
  // option is found, so callers look at the returned name first.
  for (std::size_t K = 0; K < Options.Given.size(); ++K)
    if (!Options.Given[K]->Serves.Has(Backends)) {
      Rule = Options.Given[K];
      return Options.GivenAs[K];
    }
  return {};
}

// Why the native program refuses Rule with the backend chosen: the
// backends it serves, or the one a headless option needs named (headless
// runs are never chosen for the user).
// What --record makes, and the options of a film.
bool CheckRecording(const CommandLineOptions& O, std::string& Error) {
  // Runs once the backend is settled, since one check depends on a headless run. The order counts:
  // past the loop below a quality implies a film, so MostFilmQuality is asked about film kinds
  // only.
  const RecordingKind Kind = RecordingKindOf(O.RecordPath);
  // A rate or a width of 0 stands for not given, which works because their setters refuse 0. A
  // quality of 0 is a real one, so there the optional has to tell.
  for (auto [Given, Name] : {std::pair{O.RecordRate > 0, "--record-rate"},
                             std::pair{O.RecordQuality.has_value(), "--record-quality"},
                             std::pair{O.RecordWidth > 0, "--record-size"}})
    if (Given && !IsFilm(Kind)) {
      Error = std::string(Name) + " needs --record with a film: .mp4, .webm or .mkv";
      return false;
    }
  // With --fps 0 the ticks come as fast as they can be drawn, which leaves no fixed tick length
  // against which to place N pictures a second.
  if (O.RecordRate && O.Fps == 0) {
    Error = "--record-rate needs ticks at a steady rate: not with --fps 0";
    return false;
  }
  // In the window a film's frames are timed as they are shown, so --fps 0 is allowed there. A
  // headless run takes its timing from --fps or --record-rate and needs one of them.
  if (IsFilm(Kind) && !O.RecordRate && O.Fps == 0 && O.Backend == BackendKind::Headless) {
    Error = "--record " + O.RecordPath + " needs a rate: --fps N or --record-rate N";
    return false;
  }
  if (O.RecordQuality && Kind == RecordingKind::Mkv) {
    Error = "--record-quality: an .mkv film is lossless";
    return false;
  }
  // The option's own setter accepts 0 to 63 whatever the format, as it does not see the file name;
  // the limit of the format is applied here. By the help text 60 suits a .webm, but not an .mp4,
  // which ends at 51.
  if (O.RecordQuality && *O.RecordQuality > MostFilmQuality(Kind)) {
    Error = "--record-quality: " + std::to_string(*O.RecordQuality) + " is past the largest " +
            std::to_string(MostFilmQuality(Kind)) + " of " + O.RecordPath;
    return false;
  }
  return true;
}

// An option that neither the window nor the terminal serves is left with headless runs, which have
// to be asked for by name. Otherwise the backends are joined as in speech: --record with
// --terminal gives "--record is for the window and headless runs only". The page is not listed, as
// ParseCommandLine words its refusals itself.
std::string NotServed(const OptionRule& Rule, const std::string& Name) {
  if (!Rule.Serves.Has(WindowBackend | TerminalBackend)) return Name + " needs --headless";
  std::vector<std::string_view> Names;
  if (Rule.Serves.Has(WindowBackend)) Names.push_back("the window");
  if (Rule.Serves.Has(TerminalBackend)) Names.push_back("the terminal");
  if (Rule.Serves.Has(HeadlessBackend)) Names.push_back("headless runs");
  std::string Said = Name + " is for ";
  for (std::size_t K = 0; K < Names.size(); ++K)
    Said.append(K == 0 ? "" : K + 1 == Names.size() ? " and " : ", ").append(Names[K]);
  return Said + " only";
}

}  // namespace

// --fullscreen yields --no-fullscreen and then its Opposite, --windowed; --no-mouse yields
// --mouse. The name must begin with "--", since its first two characters are dropped unseen. The
// parser and HelpText both take the names from here, so what is accepted and what is documented
// agree.
std::vector<std::string> NegationsOf(const OptionRule& Rule) {
  if (!Rule.Apply.Switch) return {};
  const std::string_view Bare = Rule.Name.substr(2);
  std::vector<std::string> Names{Bare.starts_with("no-") ? "--" + std::string(Bare.substr(3))
                                                         : "--no-" + std::string(Bare)};
  if (!Rule.Apply.Opposite.empty()) Names.emplace_back(Rule.Apply.Opposite);
  return Names;
}

// True also when the option was given by its "no", since ParseCommandLine records the same rule
// for both. It tells a member that the user settled from one that still has its default; which way
// it was settled is in the member itself.
bool SwitchGiven(const CommandLineOptions& Options, bool CommandLineOptions::*Member) {
  return std::any_of(Options.Given.begin(), Options.Given.end(),
                     [Member](const OptionRule* Rule) { return Rule->Apply.Switch == Member; });
}

// Automatic stands for the window or the terminal. Headless runs are left out of it, so an option
// that only they serve is refused until --headless is given.
BackendSet BackendsOf(BackendKind Kind) {
  switch (Kind) {
    case BackendKind::Window: return WindowBackend;
    case BackendKind::Terminal: return TerminalBackend;
    case BackendKind::Headless: return HeadlessBackend;
    case BackendKind::Automatic: break;
  }
  return WindowBackend | TerminalBackend;
}

// Returns false with Error set at the first problem; Options then holds whatever had been read up
// to there and is not fit for use. On success Error is left alone. With PageBackend in Program the
// rules of the browser apply, otherwise those of the native program.
bool ParseCommandLine(int Count, const char* const* Arguments, CommandLineOptions& Options,
                      std::string& Error, BackendSet Program) {
  // Starts from the defaults, so that nothing of an earlier parse into the same object survives,
  // the lists of given options included.
  Options = CommandLineOptions{};
  Options.MemorySize = ConventionalMemory::DefaultSize;
  bool OptionsEnded = false;
  // Argument 0 is the program's own name. An option that takes its value from the next argument
  // advances K itself, so that the value is not read again as an option.
  for (int K = 1; K < Count; ++K) {
    std::string_view Argument = Arguments[K];
    // "--" ends the options; the program takes no other arguments.
    if (!OptionsEnded && Argument == "--") {
      OptionsEnded = true;
      continue;
    }
    // After "--" anything further is refused, so it can only come last. A lone "-" is refused here
    // too, but is fine as a value: values are consumed further down and do not pass this test.
    if (OptionsEnded || !Argument.starts_with("-") || Argument == "-") {
      Error = "unexpected argument " + Quoted(Argument) + " (try --help)";
      return false;
    }
    std::string_view Name = Argument;
    std::optional<std::string_view> Inline;
    // The first '=' splits, so a value may hold others: "--png=a=b" gives "a=b". Short names are
    // not split, which makes "-h=1" an unknown option. Inline without a value means that there was
    // no '=', which differs from an empty text after one.
    if (auto Equals = Argument.find('=');
        Argument.starts_with("--") && Equals != std::string_view::npos) {
      Name = Argument.substr(0, Equals);
      Inline = Argument.substr(Equals + 1);
    }
    const OptionRule* Rule = RuleNamed(Name);
    const OptionRule* Undone = Rule ? nullptr : NegatedRule(Name);
    if (Undone) {
      if (Inline) {
        Error = std::string(Name) + " takes no value";
        return false;
      }
      // The "no" is recorded as a use of the option itself: --windowed alone enters the rule of
      // --fullscreen into Given, which makes the code below choose the window.
      Options.*(Undone->Apply.Switch) = false;
      if (std::find(Options.Given.begin(), Options.Given.end(), Undone) == Options.Given.end()) {
        Options.Given.push_back(Undone);
        Options.GivenAs.emplace_back(Name);
      }
      continue;
    }
    if (!Rule) {
      Error = UnknownOption(Argument, Name);
      return false;
    }
    std::string_view Value;
    if (Rule->Value.starts_with("[")) {
      // "--enhanced=" and a bare --enhanced both arrive as an empty text, which EnhancedInto takes
      // as no size. The next argument is looked at only when there was no '='.
      Value = Inline.value_or("");
      // "--enhanced 1920x1080" as "--enhanced=1920x1080": no other argument
      // starts with a digit.
      if (!Inline && K + 1 < Count && std::isdigit(static_cast<unsigned char>(Arguments[K + 1][0])))
        Value = Arguments[++K];
    } else if (Rule->Value.empty()) {
      if (Inline) {
        Error = std::string(Name) + " takes no value";
        return false;
      }
    } else if (Inline) {
      Value = *Inline;
    } else if (K + 1 < Count) {
      // A required value is the next argument as it stands, even one that begins with '-'; this is
      // how "--trace -" reaches its setter.
      Value = Arguments[++K];
    } else {
      Error = std::string(Name) + " needs a value " + std::string(Rule->Value);
      return false;
    }
    // A placeholder such as "HEIGHT.png [COLOUR.png]": a second value may
    // follow as the next argument.
    std::string Values(Value);
    // Of the table's placeholders only that of --map holds " [". The second file is taken after
    // "--map=a.png" as well, unless it begins with '-' and so is the next option. The joined text
    // has a NUL inside, so it must travel with its length and not as a C string.
    if (Rule->Value.find(" [") != std::string_view::npos && K + 1 < Count &&
        !std::string_view(Arguments[K + 1]).starts_with("-"))
      Values.append(1, '\0').append(Arguments[++K]);
    // Setters explain a failure without knowing which option they serve, so the name is put in
    // front here: "--scale 20" gives "--scale: ", followed by the message that 20 is not a whole
    // number from 1 to 16.
    std::string Why;
    if (!Rule->Apply(Options, Values, Why)) {
      Error = std::string(Name) + ": " + Why;
      return false;
    }
    // The setter has run for this use whether or not the option came before, so the last value
    // counts, but the rule is listed once and under its first spelling.
    if (std::find(Options.Given.begin(), Options.Given.end(), Rule) == Options.Given.end()) {
      Options.Given.push_back(Rule);
      Options.GivenAs.emplace_back(Name);
    }
  }
  // Help and version do not depend on a valid combination, so the checks below are skipped for
  // them. A malformed argument anywhere on the line has still been refused by the loop.
  if (Options.Help || Options.Version) return true;
  // Taken before the automatic choice below, which can only turn Automatic into the window or the
  // terminal, so the answer stays right.
  const bool Headless = Options.Backend == BackendKind::Headless;
  if (Program.Has(PageBackend)) {
    const OptionRule* Rule = nullptr;
    // The options given are tested, not their final values: one that its "no" switched off again
    // is refused as well.
    if (const std::string Name = FirstNotServing(Options, PageBackend, Rule); !Name.empty()) {
      Error = Name + " is not available in the browser" +
              (Rule->Output == Writes::AFile ? ", which writes no files" : "");
      return false;
    }
  } else {
    // With no backend named, an option that the window serves and the
    // terminal does not chooses the window, and the other way round.
    auto Chooses = [&Options](BackendSet One, BackendSet Other) {
      return std::any_of(Options.Given.begin(), Options.Given.end(), [&](const OptionRule* Rule) {
        return Rule->Serves.Has(One) && !Rule->Serves.Has(Other);
      });
    };
    // The window is tried first. With "--scale 2 --colours 256" it is chosen, the second test no
    // longer applies, and --colours is then refused as an option of the terminal. With nothing but
    // shared options, such as --fps, the backend stays Automatic.
    if (Options.Backend == BackendKind::Automatic && Chooses(WindowBackend, TerminalBackend))
      Options.Backend = BackendKind::Window;
    if (Options.Backend == BackendKind::Automatic && Chooses(TerminalBackend, WindowBackend))
      Options.Backend = BackendKind::Terminal;
    const OptionRule* Rule = nullptr;
    // "--script f" without --headless ends here: the backend is still Automatic, BackendsOf gives
    // the window and the terminal, neither serves the option, and NotServed asks for --headless.
    if (const std::string Name = FirstNotServing(Options, BackendsOf(Options.Backend), Rule);
        !Name.empty()) {
      Error = NotServed(*Rule, Name);
      return false;
    }
  }
  // Pictures between ticks are enhanced ones, shown to a person at a rate.
  // The window's F8 can turn the enhanced picture on later; the page's cannot.
  if (Options.Smooth && !Options.Enhanced && Program.Has(PageBackend)) {
    Error = "--smooth needs --enhanced: the exact picture is one frame a tick";
    return false;
  }
  // The page's traced run is headless too.
  if (Options.Smooth && Headless) {
    Error = "--smooth is for the window and the browser: a headless run has no display to refresh";
    return false;
  }
  // Smooth motion places the camera between two ticks, which needs a known time from one to the
  // next; --fps 0 gives none.
  if (Options.Smooth && Options.Fps == 0) {
    Error = "--smooth needs ticks at a steady rate: not with --fps 0";
    return false;
  }
  if (!CheckRecording(Options, Error)) return false;
  // A screensaver flies by itself.
  if (Options.WindowId || Options.Root) Options.Autopilot = true;
  // Tests the final state: "--autopilot --no-autopilot" with a script passes this check, while
  // --autopilot-seed counts as --autopilot.
  if (Options.Autopilot && !Options.ScriptPath.empty()) {
    Error = "--autopilot and --script both fly: give one of them";
    return false;
  }
  if (Options.Widescreen && !Options.Enhanced && Program.Has(PageBackend)) {
    Error = "--widescreen needs --enhanced";
    return false;
  }
  // EnhancedInto sets width and height together and refuses sizes below 320x200, so the width
  // alone tells whether a size was given.
  if (Options.Widescreen && Options.EnhancedWidth != 0) {
    Error = "--widescreen needs --enhanced without a size: a picture of WxH keeps its shape";
    return false;
  }
  // The optional is tested and not the number in it, so "--seed 0" together with --map is refused
  // too.
  if (!Options.HeightMapPath.empty() && (Options.Seed || Options.RandomSeed)) {
    Error = "--seed and --map both choose the landscape: give one of them";
    return false;
  }
  // --autopilot does not count as an end: the pilot flies on endlessly, so a headless run with it
  // still needs --frames.
  if (Headless && Options.ScriptPath.empty() && !Options.Frames) {
    Error = "--headless needs --script or --frames, or nothing would end the run";
    return false;
  }
  return true;
}

// A plain copy but for the mouse, whose sense is turned round: --no-mouse becomes MouseInstalled
// false. The options must have been through ParseCommandLine, which is where MemorySize gets its
// default.
MachineOptions MachineOptionsOf(const CommandLineOptions& Options) {
  MachineOptions Machine;
  Machine.MemorySize = Options.MemorySize;
  Machine.MouseInstalled = !Options.NoMouse;
  Machine.FrameLimit = Options.Frames;
  Machine.Fps = Options.Fps;
  Machine.MouseScale = Options.MouseScale;
  return Machine;
}

// Printed by HelpText in this order. The entries describe the keys and do not define them, so a
// change to what a key does has to be repeated here.
const std::vector<KeyNote>& FlightKeys() {
  static const std::vector<KeyNote> Keys = {
      {"Left, Right", "turn (each press adds to the turn rate)"},
      {"Up, Down", "speed up, slow down (and on into flying backward)"},
      {"mouse", "turn (left, right) and move (forward, back); stops keyboard motion"},
      {"<, >", "narrow or widen the refreshed window of the screen"},
      {"!", "switch between high and low horizontal detail"},
      {"Esc", "leave"},
      {"Pause",
       "hold the program until the next key, which only ends the pause (Ctrl+Pause is "
       "Ctrl-Break, code 0)"},
  };
  return Keys;
}

// The entries refer to the keys of FlightKeys by name, so the two lists have to be kept in step.
const std::vector<KeyNote>& GamepadControls() {
  static const std::vector<KeyNote> Controls = {
      {"d-pad, left stick", "the arrow keys, repeated while held"},
      {"right stick", "the mouse (not with --no-mouse)"},
      {"A", "the ! key"},
      {"X, left shoulder", "the < key, repeated while held"},
      {"Y, right shoulder", "the > key, repeated while held"},
      {"Start", "the Esc key"},
      {"B, Back", "nothing, so that no press by mistake ends the flight"},
      {"touch (the page)",
       "a drag on the picture steers as the mouse does; the buttons below it are the arrow keys, "
       "<, >, !, Pause and Esc"},
  };
  return Controls;
}

// Several entries name the option that does the same from the start, such as Ctrl+F6 and
// --integer-scale; renaming an option in OptionTable means changing the text here as well.
const std::vector<KeyNote>& WindowKeys() {
  static const std::vector<KeyNote> Keys = {
      {"click", "capture the mouse: it steers only while captured"},
      {"Ctrl+F10", "release the mouse (so does switching to another window)"},
      {"Alt+Enter, F11", "fullscreen on and off"},
      {"F8", "switch between the enhanced and the exact picture"},
      {"Ctrl+F9",
       "show the frame timing over the picture and in the title bar, and take it away again"},
      {"Ctrl+F5",
       "square pixels (320 x 200 unstretched) or the old display's 4:3, as --square-pixels"},
      {"Ctrl+F6", "whole factors per axis on and off, as --integer-scale"},
      {"Ctrl+F7", "the enhanced picture across the whole window or at 4:3, as --widescreen"},
      {"Ctrl+F8", "smooth motion of the enhanced picture on and off, as --smooth"},
      {"F12",
       "screenshot flyover-YYYY-MM-DD-HHMMSS.png of the picture at the shape shown (the exact "
       "frame by whole factors to 1200 rows) in the current folder or --screenshot-dir"},
      {"Shift+F12", "the same of the picture as drawn (the exact frame at 320 x 200)"},
      {"Ctrl+F12",
       "start a recording flyover-YYYY-MM-DD-HHMMSS.mp4 (.gif without the film encoders) beside "
       "the screenshots; Ctrl+F12 again stops it"},
      {"closing the window", "ends the run as Esc does"},
  };
  return Keys;
}

// Collects warnings, one line each, about options that have no effect or an effect other than the
// file name suggests. None of them stops the run, and an empty list means there is nothing to say.
// Backend is read as ParseCommandLine settled it: while it is Automatic a window may still come,
// so --threads draws no warning then.
std::vector<std::string> IgnoredOptions(const CommandLineOptions& Options) {
  std::vector<std::string> Lines;
  // Only the window can switch the enhanced picture on later (F8).
  const bool NoWindow =
      Options.Backend == BackendKind::Headless || Options.Backend == BackendKind::Terminal;
  if (Options.Threads && !Options.Enhanced && NoWindow)
    Lines.push_back("--threads: ignored, as no enhanced picture is drawn without --enhanced");
  if (Options.Fullscreen && (Options.WindowId || Options.Root))
    Lines.push_back("--fullscreen: ignored, as the screensaver's window keeps its own size");
  // The extension of an output's name as given (after the last dot of its
  // last part), or empty.
  auto ExtensionOf = [](std::string_view Path) {
    // The search for a slash after the dot keeps the names of folders out: "out.d/film" has no
    // extension, "out/film.mp4" has "mp4". A trailing dot gives an empty extension too. The result
    // is a view into Path and lives no longer than the text behind it.
    const std::size_t Dot = Path.rfind('.');
    return Dot == std::string_view::npos || Path.find('/', Dot) != Path.npos ? std::string_view()
                                                                             : Path.substr(Dot + 1);
  };
  // For shot.jpg this gives "--screenshot shot.jpg: written as a PNG, whatever .jpg says".
  auto WrittenAs = [&](std::string_view Option, std::string_view Path, std::string_view Format) {
    Lines.push_back(std::string(Option) + " " + std::string(Path) + ": written as " +
                    std::string(Format) + ", whatever ." + std::string(ExtensionOf(Path)) +
                    " says");
  };
  // Put in lower case for the comparison alone, so SHOT.PNG draws no warning; the message shows
  // the path as it was given. Without --screenshot the path is empty, and so is Shot.
  std::string Shot(ExtensionOf(Options.ScreenshotPath));
  std::transform(Shot.begin(), Shot.end(), Shot.begin(),
                 [](unsigned char C) { return static_cast<char>(std::tolower(C)); });
  if (!Shot.empty() && Shot != "png") WrittenAs("--screenshot", Options.ScreenshotPath, "a PNG");
  // A recording not named for a film is the GIF, as one without an
  // extension always was.
  if (!ExtensionOf(Options.RecordPath).empty() &&
      RecordingKindOf(Options.RecordPath) == RecordingKind::Unknown)
    WrittenAs("--record", Options.RecordPath, "an animated GIF");
  return Lines;
}

// from_chars does not know the 0x prefix, so it is removed here; "0x" alone leaves an empty text
// and is refused. "0x1a00003" and "27262979" give the same id. Zero is refused, and the upper
// bound is needed where unsigned long has 64 bits, as from_chars lets larger numbers through
// there.
std::optional<unsigned long> WindowIdOf(std::string_view Text) {
  int Base = 10;
  if (Text.starts_with("0x") || Text.starts_with("0X")) {
    Text.remove_prefix(2);
    Base = 16;
  }
  unsigned long Id = 0;
  const char* End = Text.data() + Text.size();
  auto [Stop, Status] = std::from_chars(Text.data(), End, Id, Base);
  if (Text.empty() || Status != std::errc() || Stop != End || Id == 0 || Id > 0xFFFFFFFFul)
    return std::nullopt;
  return Id;
}

// Reads text as WindowIdOf does, but 0 is a valid seed and the type itself sets the limit: past
// 4294967295 from_chars reports an error instead of wrapping round. "0x10" is 16, while "010" is
// 10, as a leading zero does not mean octal.
std::optional<U32> SeedOf(std::string_view Text) {
  int Base = 10;
  if (Text.starts_with("0x") || Text.starts_with("0X")) {
    Text.remove_prefix(2);
    Base = 16;
  }
  U32 Seed = 0;
  const char* End = Text.data() + Text.size();
  auto [Stop, Status] = std::from_chars(Text.data(), End, Seed, Base);
  if (Text.empty() || Status != std::errc() || Stop != End) return std::nullopt;
  return Seed;
}

// Put together from the same table that the parser reads, so a new row in OptionTable appears
// here, with its "no" names, without further work.
std::string HelpText() {
  static constexpr std::size_t HelpColumn = 23;
  auto Row = [](std::string Names, std::string_view Help) {
    // Pads the names to 23 characters, or by one space when they are longer. "  --fps N" has 9 and
    // grows to 23; "  --map HEIGHT.png [COLOUR.png]" has 31 and grows to 32, so its first line of
    // help starts further right and the following ones at 23.
    Names.resize(std::max(Names.size() + 1, HelpColumn), ' ');
    return Wrapped(Help, Names, HelpColumn);
  };
  std::string Text = "Usage: flyover [OPTION]...\nFly over a fractal landscape.\n\nKeys:\n";
  for (const KeyNote& Key : FlightKeys()) Text += Row("  " + std::string(Key.Keys), Key.Effect);
  Text += "Keys of the window (they never reach the program):\n";
  for (const KeyNote& Key : WindowKeys()) Text += Row("  " + std::string(Key.Keys), Key.Effect);
  Text += "A gamepad (the window and the page) and a touch screen type the keys:\n";
  for (const KeyNote& Key : GamepadControls())
    Text += Row("  " + std::string(Key.Keys), Key.Effect);
  std::string_view Section;
  for (const OptionRule& Rule : OptionTable()) {
    // Section starts out empty, so the first row prints its heading too. The comparison with
    // Backends puts an empty line between the keys and the options.
    if (Rule.Section != Section) {
      Section = Rule.Section;
      if (Section == Backends) Text += '\n';
      Text += Wrapped(Section, "", 0);
    }
    std::string Names = "  ";
    if (!Rule.Alias.empty()) Names.append(Rule.Alias).append(", ");
    Names.append(Rule.Name);
    // An optional value is written against the name, as in --enhanced[=WxH], since its placeholder
    // brings its own '='; others follow after a space.
    if (!Rule.Value.empty())
      Names.append(Rule.Value.starts_with("[") ? "" : " ").append(Rule.Value);
    std::string Help(Rule.Help);
    const std::vector<std::string> Nos = NegationsOf(Rule);
    // The help of --fullscreen thus ends in "(no: --no-fullscreen or --windowed)". The closing
    // bracket is added below, and only when there was a name to list.
    for (std::size_t K = 0; K < Nos.size(); ++K) Help += (K ? " or " : " (no: ") + Nos[K];
    Text += Row(Names, Nos.empty() ? Help : Help + ")");
  }
  // First is a line break here, which leaves an empty line before the paragraph.
  Text += Wrapped(
      "Options take their value as the next argument or after '='. An option given more than "
      "once counts as given last (of --window, --terminal and --headless, the last one "
      "chooses). '--' ends the options; no other arguments are taken.",
      "\n", 0);
  Text += "\nExit codes:\n";
  for (const ExitCodeNote& Exit : ExitCodeNotes) {
    std::string Code = "  " + std::string(Exit.Code);
    // At least two spaces follow the code. A code of one character has 3 with its indent and grows
    // to 7, the column where wrapped lines continue.
    Code.resize(std::max(Code.size() + 2, std::size_t{7}), ' ');
    Text += Wrapped(Exit.Meaning, Code, 7);
  }
  return Text;
}

// Ends in a line break, as HelpText does, so that it can be written out as it stands.
std::string VersionText() { return "flyover 1.0.0\n"; }
