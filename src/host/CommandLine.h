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
enum class TerminalColours { FromEnvironment, Xterm256, TrueColour };

struct CommandLineOptions {
  BackendKind Backend = BackendKind::Automatic;
  bool Help = false;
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
  // The window's size and picture, screenshots, and a recording of the flight.
  std::optional<int> Scale;
  bool Fullscreen = false;
  bool IntegerScale = false;
  bool SquarePixels = false;
  std::optional<bool> Vsync;  // given: --vsync or --no-vsync; the window's default is on
  std::string ScreenshotDirectory;
  std::string RecordPath;
  TerminalColours Colours = TerminalColours::FromEnvironment;
};

// One option of the command line: how it is written, what --help says of
// it, and how its value is taken. The table also makes the manual page and
// the shell completion.
struct OptionRule {
  using Setter = std::function<bool(CommandLineOptions&, std::string_view, std::string&)>;
  std::string_view Name;         // "--fps"
  std::string_view Alias;        // a short name such as "-h", or empty
  std::string_view Value;        // the value's placeholder ("N", "FILE"); empty for a flag
  std::string_view Section;      // the heading --help lists it under
  std::string_view Help;         // one sentence, as --help shows it
  std::string_view Description;  // more for a manual page, or empty
  Setter Apply;
};

// Every option, in the order of --help.
const std::vector<OptionRule>& OptionTable();

// Fills Options from the arguments, or says in Error what is wrong (one
// line, without the program's name).
bool ParseCommandLine(int Count, const char* const* Arguments, CommandLineOptions& Options,
                      std::string& Error);

// The options that every backend shares.
MachineOptions MachineOptionsOf(const CommandLineOptions& Options);

std::string HelpText();
std::string VersionText();
