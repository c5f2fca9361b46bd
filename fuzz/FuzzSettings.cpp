// Fuzz target: any bytes as the window's settings file. Each bad line is
// said in one line of its own and skipped; what was read, written as the
// program writes a new file, reads again as the same settings, with no
// warning.
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "base/Arithmetic.h"
#include "host/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const U8* Data, std::size_t Size) {
  const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
  Settings Read;
  std::vector<std::string> Warnings;
  ParseSettings(Text, Read, Warnings);
  for (const std::string& Warning : Warnings)
    Require(!Warning.empty() && Warning.find('\n') == std::string::npos,
            "a bad line is said in one line");
  Settings Alone;
  std::vector<std::string> None;
  ParseSettings(SettingsText(Read), Alone, None);
  Require(None.empty(), "the settings written alone read without a warning");
  Require(Alone == Read, "and are the settings read");
  return 0;
}
