// Fuzz target: any bytes as the window's settings file. A file that does
// not parse is said in one line; one that parses is written back as the
// program writes it, and that text parses to the same settings.
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "base/Arithmetic.h"
#include "host/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const U8* Data, std::size_t Size) {
  const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
  Settings Read;
  std::string Error;
  if (!ParseSettings(Text, Read, Error)) {
    Require(!Error.empty() && Error.find('\n') == std::string::npos,
            "a broken file is said in one line");
    Require(Read == Settings{}, "a broken file leaves the settings as they were");
    return 0;
  }
  Settings Again;
  Require(ParseSettings(SettingsText(Read), Again, Error), "the settings written parse again");
  Require(Again == Read, "and are the settings read");
  return 0;
}
