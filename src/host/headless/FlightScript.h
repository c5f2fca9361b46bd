// Flight scripts: keys, mouse motion and frame counts for headless runs.
//
//   key NAME [NAME ...]   keystrokes into the keyboard buffer, in order
//   mouse DX DY           motion added to the mouse driver's counters
//   frames N              N iterations of the frame loop
//
// '#' starts a comment; blank lines are ignored, and so is a UTF-8
// byte-order mark at the start.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Arithmetic.h"

struct ScriptCommand {
  enum class Kind { Key, Mouse, Frames };
  Kind Type = Kind::Frames;
  std::vector<U16> Keys;  // (scan code << 8) | character
  I16 DX = 0;
  I16 DY = 0;
  U32 Frames = 0;
  int Line = 0;
};

struct FlightScript {
  std::vector<ScriptCommand> Commands;
};

struct ScriptError {
  int Line = 0;
  std::string Message;
};

// The keystroke a key name stands for, if it names one.
std::optional<U16> KeyByName(std::string_view Name);

// Parses a whole script; on the first bad line, returns its number and what
// is wrong with it instead.
bool ParseFlightScript(std::string_view Text, FlightScript& Script, ScriptError& Error);

// Reads and parses the flight script in the file Path; on failure, says why
// in Error, in one line that starts with Path (and the bad line's number).
bool LoadFlightScript(const std::string& Path, FlightScript& Script, std::string& Error);
