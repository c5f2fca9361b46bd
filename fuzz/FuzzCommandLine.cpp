// Fuzz target: any bytes as a command line, the arguments split at NUL
// bytes. A command line that does not parse is said in one line, of a
// bounded length however long the arguments (what the user gave is quoted
// cut short); one that parses gives options the machine can run with, and
// parses the same again.
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "host/CommandLine.h"
#include "host/common/Quoted.h"

namespace {

bool Parse(std::vector<std::string>& Words, CommandLineOptions& O, std::string& Error) {
  std::vector<char*> Arguments{const_cast<char*>("flyover")};
  for (std::string& Word : Words) Arguments.push_back(Word.data());
  Arguments.push_back(nullptr);
  return ParseCommandLine(static_cast<int>(Arguments.size()) - 1, Arguments.data(), O, Error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const U8* Data, std::size_t Size) {
  const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
  std::vector<std::string> Words;
  for (std::size_t Start = 0; Start <= Text.size();) {
    const std::size_t End = std::min(Text.find('\0', Start), Text.size());
    Words.emplace_back(Text.substr(Start, End - Start));
    Start = End + 1;
  }
  CommandLineOptions O;
  std::string Error;
  if (!Parse(Words, O, Error)) {
    const std::string Line = Escaped(Error);
    Require(!Line.empty(), "a refused command line says why");
    Require(Line.find('\n') == std::string::npos, "the message is one line");
    // Two quoted words at most, each cut at MostQuoted bytes, then escaped.
    Require(Line.size() <= 400 + 2 * 4 * MostQuoted, "the message stays short");
    return 0;
  }
  const MachineOptions Machine = MachineOptionsOf(O);
  Require(Machine.Fps >= 0 && Machine.Fps <= 1000, "the frame rate is one the machine can pace");
  Require(Machine.MouseScale > 0, "the mouse moves the way it is moved");
  CommandLineOptions Again;
  std::string ErrorAgain;
  Require(Parse(Words, Again, ErrorAgain), "the same command line parses again");
  Require(MachineOptionsOf(Again).Fps == Machine.Fps &&
              MachineOptionsOf(Again).FrameLimit == Machine.FrameLimit,
          "and gives the same options");
  return 0;
}
