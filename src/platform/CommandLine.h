// The command line: which backend, and how it is set up.
#pragma once

#include <optional>
#include <string>

#include "shell/Arithmetic.h"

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
  std::string ScreenshotDirectory;
  std::string RecordPath;
  TerminalColours Colours = TerminalColours::FromEnvironment;
};

// Fills Options from the arguments, or says in Error what is wrong (one
// line, without the program's name).
bool ParseCommandLine(int Count, const char* const* Arguments, CommandLineOptions& Options,
                      std::string& Error);

std::string HelpText();
std::string VersionText();
