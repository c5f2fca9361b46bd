/*
 * Turns the text of a flight script into commands, one for each line that still has words once its
 * comment is cut off. LoadFlightScript reads the file in chunks and hands the whole text to
 * ParseFlightScript, which splits it into lines and words and has ParseLine fill a command from
 * them. The first failure ends the work: the parser gives a line number and a message, and the
 * loader puts the path in front.
 */
#include "host/headless/FlightScript.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>

#include "host/common/Quoted.h"
#include "platform/KeyNames.h"

namespace {

// The words are views into Line's characters, so they last only as long as the text behind it.
std::vector<std::string_view> Words(std::string_view Line) {
  std::vector<std::string_view> Result;
  std::size_t Position = 0;
  while (true) {
    Position = Line.find_first_not_of(" \t\r", Position);
    if (Position == std::string_view::npos) break;
    std::size_t End = Line.find_first_of(" \t\r", Position);
    if (End == std::string_view::npos) End = Line.size();
    Result.push_back(Line.substr(Position, End - Position));
    Position = End;
  }
  return Result;
}

// The Stop test refuses trailing characters, as in "12x"; a number too large for long long fails
// through Status. Value may already be changed when the range test fails.
bool ParseNumber(std::string_view Word, long long Low, long long High, long long& Value) {
  const char* End = Word.data() + Word.size();
  auto [Stop, Status] = std::from_chars(Word.data(), End, Value);
  return Status == std::errc() && Stop == End && Value >= Low && Value <= High;
}

// W must hold at least one word. On failure Command may be partly filled, and the caller drops it.
bool ParseLine(const std::vector<std::string_view>& W, ScriptCommand& Command,
               std::string& Message) {
  const std::string_view Verb = W[0];
  if (Verb == "key") {
    Command.Type = ScriptCommand::Kind::Key;
    if (W.size() < 2) {
      Message = "key needs at least one key name";
      return false;
    }
    for (std::size_t K = 1; K < W.size(); ++K) {
      auto Key = KeyByName(W[K]);
      if (!Key) {
        Message = "unknown key name " + Quoted(W[K]);
        return false;
      }
      Command.Keys.push_back(*Key);
    }
    return true;
  }
  if (Verb == "mouse") {
    Command.Type = ScriptCommand::Kind::Mouse;
    if (W.size() != 3) {
      Message = W.size() < 3 ? "mouse needs DX and DY"
                             : "unexpected " + Quoted(W[3]) + " after mouse DX DY";
      return false;
    }
    long long DX = 0;
    long long DY = 0;
    for (int K = 1; K <= 2; ++K)
      if (!ParseNumber(W[static_cast<std::size_t>(K)], -32768, 32767, K == 1 ? DX : DY)) {
        Message = "mouse motion " + Quoted(W[static_cast<std::size_t>(K)]) +
                  " is not a whole number from -32768 to 32767";
        return false;
      }
    Command.DX = static_cast<I16>(DX);
    Command.DY = static_cast<I16>(DY);
    return true;
  }
  if (Verb == "frames") {
    Command.Type = ScriptCommand::Kind::Frames;
    if (W.size() != 2) {
      Message =
          W.size() < 2 ? "frames needs a count" : "unexpected " + Quoted(W[2]) + " after frames N";
      return false;
    }
    long long N = 0;
    if (!ParseNumber(W[1], 0, 0x7FFFFFFF, N)) {
      Message = "frame count " + Quoted(W[1]) + " is not a whole number from 0 to 2147483647";
      return false;
    }
    Command.Frames = static_cast<U32>(N);
    return true;
  }
  Message = "unknown command " + Quoted(Verb) + " (expected key, mouse or frames)";
  return false;
}

// A flight script larger than this is not a flight script.
constexpr std::streamoff ScriptLimit = 16 * 1024 * 1024;

}  // namespace

std::optional<U16> KeyByName(std::string_view Name) { return KeystrokeNamed(Name); }

// On failure Script keeps the commands of the lines before the bad one.
bool ParseFlightScript(std::string_view Text, FlightScript& Script, ScriptError& Error) {
  Script.Commands.clear();
  // A UTF-8 byte-order mark, which some editors put at the start of every
  // file they save, is not part of the first line.
  if (Text.starts_with("\xEF\xBB\xBF")) Text.remove_prefix(3);
  int LineNumber = 0;
  std::size_t Start = 0;
  while (Start < Text.size()) {
    std::size_t End = Text.find('\n', Start);
    if (End == std::string_view::npos) End = Text.size();
    std::string_view Line = Text.substr(Start, End - Start);
    // After a last line without a newline this lands past the end of Text, which ends the loop.
    Start = End + 1;
    ++LineNumber;
    // Tested before the comment is cut off, so a NUL inside a comment is refused too.
    if (Line.find('\0') != std::string_view::npos) {
      Error = {LineNumber, "not a text line (it holds a NUL byte)"};
      return false;
    }
    // Without a '#', find gives npos and substr keeps the whole line.
    Line = Line.substr(0, Line.find('#'));
    const auto W = Words(Line);
    if (W.empty()) continue;
    ScriptCommand Command;
    Command.Line = LineNumber;
    if (!ParseLine(W, Command, Error.Message)) {
      Error.Line = LineNumber;
      return false;
    }
    Script.Commands.push_back(std::move(Command));
  }
  return true;
}

bool LoadFlightScript(const std::string& Path, FlightScript& Script, std::string& Error) {
  struct stat Info {};
  // When stat itself fails, the open below fails or succeeds on its own and supplies the message.
  if (stat(Path.c_str(), &Info) == 0 && S_ISDIR(Info.st_mode)) {
    Error = Path + ": is a directory, not a flight script";
    return false;
  }
  std::ifstream File(Path, std::ios::binary);
  if (!File) {
    Error = Path + ": " + std::strerror(errno);
    return false;
  }
  std::ostringstream Text;
  char Chunk[65536];
  std::streamoff Total = 0;
  // The last, short chunk makes read fail but leaves gcount above 0, so its bytes are still taken;
  // the next round gets none and stops.
  while (File.read(Chunk, sizeof Chunk) || File.gcount() > 0) {
    Total += File.gcount();
    if (Total > ScriptLimit) {
      Error = Path + ": too large for a flight script (more than 16 MiB)";
      return false;
    }
    Text.write(Chunk, File.gcount());
  }
  if (File.bad()) {
    Error = Path + ": cannot be read";
    return false;
  }
  ScriptError Bad;
  if (!ParseFlightScript(Text.str(), Script, Bad)) {
    Error = Path + ":" + std::to_string(Bad.Line) + ": " + Bad.Message;
    return false;
  }
  return true;
}
