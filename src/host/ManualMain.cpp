// Writes the manual page or the bash completion, at build time:
//   flyover_manual man OUTPUT DATE DOCDIR
//   flyover_manual bash-completion OUTPUT
// OUTPUT is written whole (a temporary file renamed over it) or not at all.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "host/Manual.h"

int main(int Count, char** Arguments) {
  const std::string_view What = Count > 2 ? Arguments[1] : "";
  std::string Text;
  if (What == "man" && Count == 5)
    Text = ManualPage(Arguments[3], Arguments[4]);
  else if (What == "bash-completion" && Count == 3)
    Text = BashCompletion();
  else {
    std::fputs(
        "usage: flyover_manual man OUTPUT DATE DOCDIR | flyover_manual bash-completion OUTPUT\n",
        stderr);
    return 2;
  }
  const std::string Output = Arguments[2];
  const std::string Temporary = Output + ".part";
  std::FILE* File = std::fopen(Temporary.c_str(), "w");
  bool Done = File && std::fwrite(Text.data(), 1, Text.size(), File) == Text.size();
  if (File) Done = std::fclose(File) == 0 && Done;
  Done = Done && std::rename(Temporary.c_str(), Output.c_str()) == 0;
  if (!Done) {
    std::fprintf(stderr, "flyover_manual: %s: %s\n", Output.c_str(), std::strerror(errno));
    std::remove(Temporary.c_str());
    return 1;
  }
  return 0;
}
