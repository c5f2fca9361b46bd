/*
 * Turns the program's own tables into two texts, a roff manual page and a bash completion script.
 * ManualPage and BashCompletion both walk OptionTable() and ask NegationsOf() for the negated
 * spellings, so an option added there shows up in both. The helpers above them do the roff work:
 * Roff escapes plain text, and the others wrap the result in requests and font changes. Prose that
 * no table holds sits in the constant arrays as plain text and is escaped on its way out. Escaping
 * must happen exactly once.
 */
#include "host/Manual.h"

#include <cctype>

#include "host/CommandLine.h"
#include "host/Settings.h"
#include "host/common/ExitCodes.h"

namespace {

// A backslash would start a roff escape, and a bare hyphen may be set as a typographic one that
// cannot be copied into a shell. "--seed" becomes "\-\-seed"; a second pass would escape those
// backslashes again and print them.
std::string Roff(std::string_view Text) {
  std::string Result;
  for (char C : Text) {
    if (C == '\\')
      Result += "\\e";
    else if (C == '-')
      Result += "\\-";
    else
      Result += C;
  }
  return Result;
}

// A line of text: one that would start with a control character is guarded.
std::string Line(std::string_view Text) {
  // The guard goes on after Roff, which would otherwise turn its backslash into "\e". Only the
  // start of Text is guarded, so Text must hold no line end.
  const std::string Escaped = Roff(Text);
  return (Escaped.starts_with('.') || Escaped.starts_with('\'') ? "\\&" : "") + Escaped + "\n";
}

// A phrase of --help as a sentence.
std::string Sentence(std::string_view Phrase) {
  std::string Text(Phrase);
  // The casts matter: islower and toupper are undefined for a negative char. An empty phrase gives
  // just ".".
  if (!Text.empty() && std::islower(static_cast<unsigned char>(Text[0])))
    Text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(Text[0])));
  if (!Text.ends_with('.')) Text += '.';
  return Text;
}

// The closing \fR returns to roman, not to the font before, so Bold and Italic do not nest.
std::string Bold(std::string_view Text) { return "\\fB" + Roff(Text) + "\\fR"; }
std::string Italic(std::string_view Text) { return "\\fI" + Roff(Text) + "\\fR"; }

// .TP takes the next input line as the tag, so Tag must be a single line of finished roff. Text is
// plain, and Line escapes it.
std::string Tagged(std::string_view Tag, std::string_view Text) {
  return ".TP\n" + std::string(Tag) + "\n" + Line(Text);
}

std::string Version() {
  std::string Text = VersionText();
  // Drops the first word. Without a space, find gives npos, npos + 1 wraps to 0 and the whole text
  // stays. The line ends must go because the result lands inside a quoted .TH argument and a
  // one-line bash comment.
  Text = Text.substr(Text.find(' ') + 1);
  while (!Text.empty() && Text.back() == '\n') Text.pop_back();
  return Text;
}

// A heading of --help ("Backends (without ...):") as a subsection and the
// paragraph of its note.
std::string Heading(std::string_view Section) {
  // The colon goes first, so that the test for a closing parenthesis below sees the last real
  // character.
  if (Section.ends_with(':')) Section.remove_suffix(1);
  const std::size_t Note = Section.find(" (");
  if (Note == std::string_view::npos || !Section.ends_with(')'))
    return ".SS " + Roff(Section) + "\n";
  // Skips the two characters " (" and leaves out the ")". For "Backends (without X)", 20
  // characters with Note at 8, this takes 20 - 8 - 3 = 9 characters from 10: "without X".
  const std::string_view Said = Section.substr(Note + 2, Section.size() - Note - 3);
  return ".SS " + Roff(Section.substr(0, Note)) + "\n" + Line(Sentence(Said));
}

constexpr std::string_view Description[] = {
    "flyover flies over a fractal landscape, a ball hovering ahead with its shadow on the "
    "ground: a faithful port of a real-time fly-over of the MS-DOS years, which runs exactly as "
    "it did, frame for frame. It builds its landscape at start-up, writing a dot for each step, "
    "then flies until Esc.",
    "It shows the flight in a window where a display can be opened, otherwise in the terminal "
    "when standard input and output are one; --headless flies without either, from a flight "
    "script or for a number of frames, and writes traces and pictures. The window shows the "
    "320 x 200 picture in the 4:3 shape of the old display, centred between black bars. Its "
    "first size fits the desktop's usable area: a --scale too large for it is reduced, and "
    "said so on standard error.",
    "With --autopilot the program flies by itself, through its own keyboard and mouse as a "
    "person would, until a real key or mouse motion hands the flight back. With --window-id or "
    "--root it is a screensaver, drawing into a window that xscreensaver made.",
};

// Tag and text, printed under FILES after the settings file. The texts here and in the two arrays
// below do not pass through Sentence, so each brings its own capital and full stop.
constexpr std::string_view Written[][2] = {
    {"--trace FILE",
     "One line per presented frame: its number, the flight state and the "
     "CRC-32 of the frame buffer and of video memory."},
    {"--record FILE", "An animated GIF of every presented frame."},
    {"--screenshot FILE", "The last presented frame of a headless run as a PNG."},
    {"--png DIR", "Every presented frame as DIR/frame-000001.png, DIR/frame-000002.png, ..."},
    {"F12",
     "A screenshot flyover-YYYY-MM-DD-HHMMSS.png in the current folder or in "
     "--screenshot-dir DIR, named on standard error."},
    {"Ctrl+F12",
     "A recording flyover-YYYY-MM-DD-HHMMSS.mp4 (.gif without the film encoders) beside the "
     "screenshots."},
    {"--export-maps DIR", "The landscape's maps as DIR/height.png and DIR/colour.png."},
};

constexpr std::string_view Examples[][2] = {
    {"flyover", "Fly in a window (or in the terminal, where there is no display)."},
    {"flyover --fullscreen --enhanced", "Fly over the whole screen, drawn finer at its size."},
    {"flyover --autopilot --seed 7", "Watch the autopilot fly over the world of seed 7."},
    {"flyover --headless --frames 700 --trace flight.trace",
     "Fly ten seconds' frames with no display, writing a line of the flight for each."},
    {"flyover --headless --script mine.flight --record mine.mp4",
     "Fly a flight script and film it."},
    {"flyover --terminal", "Fly in the terminal, in its colours."},
};

constexpr std::string_view Environment[][2] = {
    {"COLORTERM",
     "truecolor or 24bit: the terminal shows 24-bit colour, otherwise xterm-256 "
     "colours (--colours overrides it)."},
    {"TERM", "The terminal's kind; one that cannot place its cursor (dumb) is refused."},
    {"XDG_CONFIG_HOME", "Where the settings file lives (default ~/.config)."},
    {"XSCREENSAVER_WINDOW",
     "The window that --root draws into, set by xscreensaver; without "
     "--window-id or a backend named, it alone makes a screensaver."},
    {"DISPLAY", "The X display of the window."},
};

}  // namespace

// The literals here are finished roff, hence their hand-written "\\-". Date goes unescaped into a
// quoted argument, so it must hold no double quote or backslash.
std::string ManualPage(std::string_view Date, std::string_view DocDir) {
  std::string Page = ".TH FLYOVER 6 \"" + std::string(Date) + "\" \"flyover " + Version() +
                     "\" \"Games Manual\"\n"
                     ".SH NAME\nflyover \\- a real\\-time landscape fly\\-over\n"
                     ".SH SYNOPSIS\n.B flyover\n[\\fIOPTION\\fR]...\n.SH DESCRIPTION\n";
  // .SH already begins a paragraph, so only the later ones need .PP.
  for (std::size_t K = 0; K < std::size(Description); ++K)
    Page += (K ? ".PP\n" : "") + Line(Description[K]);

  Page += ".SH OPTIONS\n" + Line("Options take their value as the next argument or after '='.");
  // A heading is printed whenever the section differs from the previous option's. The table must
  // therefore keep a section's options together: the order A, B, A would print heading A twice.
  std::string_view Section;
  for (const OptionRule& Rule : OptionTable()) {
    if (Rule.Section != Section) Page += Heading(Section = Rule.Section);
    // Builds alias, name, value and negations on one line, as Tagged needs. Each part is escaped
    // by itself, because the font changes between them must stay live.
    std::string Tag = Rule.Alias.empty() ? "" : Bold(Rule.Alias) + ", ";
    Tag += Bold(Rule.Name);
    if (!Rule.Value.empty()) Tag.append(" ").append(Italic(Rule.Value));
    for (const std::string& No : NegationsOf(Rule)) Tag += ", " + Bold(No);
    // Sentence closes Help with a full stop, so that Description can follow as the next sentence.
    std::string Text = Sentence(Rule.Help);
    if (!Rule.Description.empty()) Text.append(" ").append(Rule.Description);
    Page += Tagged(Tag, Text);
  }

  Page += ".SH KEYS\n.SS The flight\n";
  for (const KeyNote& Key : FlightKeys()) Page += Tagged(Bold(Key.Keys), Sentence(Key.Effect));
  Page += ".SS The window\n" + Line("They never reach the program; a screensaver has none.");
  for (const KeyNote& Key : WindowKeys()) Page += Tagged(Bold(Key.Keys), Sentence(Key.Effect));
  Page += ".SS A gamepad and a touch screen\n" +
          Line("In the window and the page, as the keys they type and the mouse they move.");
  for (const KeyNote& Key : GamepadControls()) Page += Tagged(Bold(Key.Keys), Sentence(Key.Effect));

  Page += ".SH EXAMPLES\n";
  for (const auto& [Command, Text] : Examples) Page += Tagged(Bold(Command), Text);

  Page += ".SH EXIT STATUS\n";
  for (const ExitCodeNote& Exit : ExitCodeNotes)
    Page += Tagged(Bold(Exit.Code), Sentence(Exit.Meaning));

  Page += ".SH FILES\n";
  Page += ".TP\n" + Italic("$XDG_CONFIG_HOME/flyover/flyover.conf") + "\n" +
          Line(
              "The settings of the window, remembered from one run to the next: lines of "
              "key = value, blank lines and lines of # comments. It is written (whole, or not "
              "at all) when the window closes, and at once when a key changes a display choice, "
              "with only what was changed while flying, such as "
              "the size after a resize or fullscreen toggled; its comments and the keys it does "
              "not know are kept, and a link stays a link. Options on the command line win "
              "over it. A bad line is named in one line of warning and skipped; a file that is "
              "not a regular one, or larger than 16 MiB, is named, the defaults used, and "
              "never written over. The keys:") +
          ".RS\n";
  // The keys are indented under the file's entry by .RS above; .RE below ends that, or the entries
  // of Written would be indented too.
  for (const SettingNote& Setting : SettingNotes)
    Page += Tagged(Bold(Setting.Key) + " = " + Italic(Setting.Value), Sentence(Setting.Meaning));
  Page += ".RE\n";
  for (const auto& [Tag, Text] : Written) Page += Tagged(Bold(Tag), Text);

  Page += ".SH ENVIRONMENT\n";
  for (const auto& [Name, Text] : Environment) Page += Tagged(Bold(Name), Text);

  // .IR alternates italic and roman without a space between, which sets the full stop upright
  // against the folder. A space in DocDir would split it into two arguments.
  Page += ".SH SEE ALSO\n.BR xscreensaver (1)\n.PP\n" +
          Line("The README and the guides to flight scripts and traces in") + ".IR " +
          Roff(DocDir) + " .\n";
  return Page;
}

// Every spelling goes into Names; an option that takes a value also joins the group that tells how
// the value is completed. The groups become arms of a case on the previous word.
std::string BashCompletion() {
  std::string Names, Files, Folders, Typed, Optional, Choices;
  // Puts Between only between items: "--a" and "--b" with "|" give "--a|--b".
  auto Add = [](std::string& List, std::string_view Name, std::string_view Between) {
    if (!List.empty()) List += Between;
    List += Name;
  };
  for (const OptionRule& Rule : OptionTable()) {
    Add(Names, Rule.Name, " ");
    if (!Rule.Alias.empty()) Add(Names, Rule.Alias, " ");
    for (const std::string& No : NegationsOf(Rule)) Add(Names, No, " ");
    // Options without a value need no arm. --trace has one written out in the script below, since
    // it also offers "-".
    if (Rule.Value.empty() || Rule.Name == "--trace") continue;
    // Choices are tested first, so a fixed word list wins over what the kind of value would
    // suggest. Each such option needs its own arm, as the lists differ.
    if (!Rule.Choices.empty())
      Choices += "    " + std::string(Rule.Name) + ") COMPREPLY=($(compgen -W \"" +
                 std::string(Rule.Choices) + "\" -- \"$cur\")); return ;;\n";
    else if (Rule.Value == "FILE" || Rule.Value.find(".png") != std::string_view::npos)
      Add(Files, Rule.Name, "|");
    else if (Rule.Value == "DIR")
      Add(Folders, Rule.Name, "|");
    else if (Rule.Value.starts_with("["))
      Add(Optional, Rule.Name, "|");  // a value after '=', or the next option
    else
      Add(Typed, Rule.Name, "|");
  }
  // An empty pattern would leave a bare ")" and make the whole script a syntax error, so an empty
  // group gives no arm.
  auto Case = [](const std::string& Pattern, std::string_view Action) {
    return Pattern.empty() ? std::string() : "    " + Pattern + ") " + std::string(Action) + "\n";
  };
  // _init_completion -s splits "--name=value" so that $prev is the name, and sets $split; one case
  // then serves both spellings. An optional value returns only when split, otherwise the names are
  // offered. The return after esac keeps names from being offered after '='.
  return "# bash completion for flyover " + Version() +
         ", made from its option table.\n"
         "_flyover() {\n"
         "  local cur prev words cword split\n"
         "  _init_completion -s || return\n"
         "  case $prev in\n"
         "    --trace)\n"
         "      _filedir\n"
         "      [[ -z $cur || $cur == - ]] && COMPREPLY+=(-)\n"
         "      return ;;\n" +
         Choices + Case(Files, "_filedir; return ;;") + Case(Folders, "_filedir -d; return ;;") +
         Case(Typed, "return ;;") + Case(Optional, "$split && return ;;") +
         "  esac\n"
         "  $split && return\n"
         "  COMPREPLY=($(compgen -W \"" +
         Names +
         "\" -- \"$cur\"))\n"
         "}\n"
         "complete -F _flyover flyover\n";
}
