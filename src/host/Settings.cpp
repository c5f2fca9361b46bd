#include "host/Settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "host/common/Quoted.h"

namespace {

std::string_view Trimmed(std::string_view Text) {
  const std::size_t First = Text.find_first_not_of(" \t\r");
  if (First == std::string_view::npos) return {};
  return Text.substr(First, Text.find_last_not_of(" \t\r") - First + 1);
}

bool Size(std::string_view Text, int Low, std::optional<int>& Out, std::string& Why) {
  int Value = 0;
  const char* End = Text.data() + Text.size();
  auto [Stop, Status] = std::from_chars(Text.data(), End, Value);
  if (Text.empty() || Status != std::errc() || Stop != End || Value < Low || Value > 16384) {
    Why = Quoted(Text) + " is not a whole number from " + std::to_string(Low) + " to 16384";
    return false;
  }
  Out = Value;
  return true;
}

bool YesNo(std::string_view Text, std::optional<bool>& Out, std::string& Why) {
  if (Text != "yes" && Text != "no") {
    Why = Quoted(Text) + " is not yes or no";
    return false;
  }
  Out = Text == "yes";
  return true;
}

bool Apply(Settings& S, std::string_view Key, std::string_view Value, std::string& Why) {
  if (Key == "width") return Size(Value, 320, S.Width, Why);
  if (Key == "height") return Size(Value, 200, S.Height, Why);
  if (Key == "fullscreen") return YesNo(Value, S.Fullscreen, Why);
  if (Key == "integer-scale") return YesNo(Value, S.IntegerScale, Why);
  if (Key == "square-pixels") return YesNo(Value, S.SquarePixels, Why);
  Why = "unknown key " + Quoted(Key);
  return false;
}

bool IsDirectory(const std::string& Path) {
  struct stat Info {};
  return stat(Path.c_str(), &Info) == 0 && S_ISDIR(Info.st_mode);
}

// Makes Path and the folders above it.
bool MakeFolders(const std::string& Path, std::string& Error) {
  if (Path.empty() || IsDirectory(Path)) return true;
  const std::size_t Slash = Path.rfind('/');
  if (Slash != std::string::npos && Slash > 0 && !MakeFolders(Path.substr(0, Slash), Error))
    return false;
  if (mkdir(Path.c_str(), 0755) != 0) {
    Error = Path + ": " + (errno == EEXIST ? "not a directory" : std::strerror(errno));
    return false;
  }
  return true;
}

}  // namespace

bool ParseSettings(std::string_view Text, Settings& Out, std::string& Error) {
  Settings Read = Out;
  int Number = 0;
  while (!Text.empty()) {
    ++Number;
    const std::size_t End = std::min(Text.find('\n'), Text.size());
    const std::string_view Line = Trimmed(Text.substr(0, End));
    Text.remove_prefix(std::min(End + 1, Text.size()));
    if (Line.empty() || Line.front() == '#') continue;
    const std::size_t Equals = Line.find('=');
    std::string Why;
    if (Equals == std::string_view::npos)
      Why = "not a line of key = value";
    else
      Apply(Read, Trimmed(Line.substr(0, Equals)), Trimmed(Line.substr(Equals + 1)), Why);
    if (!Why.empty()) {
      Error = "line " + std::to_string(Number) + ": " + Why;
      return false;
    }
  }
  Out = Read;
  return true;
}

std::string SettingsText(const Settings& S) {
  std::string Text =
      "# flyover's settings, written when its window closes: key = value, one a line\n"
      "# (man flyover). Options on the command line win over them.\n";
  auto YesNoText = [](bool On) { return On ? "yes" : "no"; };
  if (S.Width) Text += "width = " + std::to_string(*S.Width) + "\n";
  if (S.Height) Text += "height = " + std::to_string(*S.Height) + "\n";
  if (S.Fullscreen) Text += std::string("fullscreen = ") + YesNoText(*S.Fullscreen) + "\n";
  if (S.IntegerScale) Text += std::string("integer-scale = ") + YesNoText(*S.IntegerScale) + "\n";
  if (S.SquarePixels) Text += std::string("square-pixels = ") + YesNoText(*S.SquarePixels) + "\n";
  return Text;
}

std::string SettingsPath() {
  const char* Config = std::getenv("XDG_CONFIG_HOME");
  std::string Folder;
  // A relative XDG_CONFIG_HOME is to be ignored, as the XDG rules say.
  if (Config && Config[0] == '/') {
    Folder = Config;
  } else if (const char* Home = std::getenv("HOME"); Home && *Home) {
    Folder = std::string(Home) + "/.config";
  } else {
    return {};
  }
  return Folder + "/flyover/flyover.conf";
}

Settings LoadSettings(const std::string& Path, std::string& Warning) {
  Settings Values;
  if (IsDirectory(Path)) {
    Warning = Path + ": is a directory; using the defaults";
    return Values;
  }
  std::ifstream File(Path, std::ios::binary);
  if (!File) {
    if (errno != ENOENT) Warning = Path + ": " + std::strerror(errno) + "; using the defaults";
    return Values;
  }
  std::ostringstream Text;
  Text << File.rdbuf();
  std::string Error;
  if (File.bad())
    Warning = Path + ": cannot be read; using the defaults";
  else if (!ParseSettings(Text.str(), Values, Error))
    Warning = Path + ": " + Error + "; using the defaults";
  return Warning.empty() ? Values : Settings{};
}

bool SaveSettings(const std::string& Path, const Settings& Values, std::string& Error) {
  const std::size_t Slash = Path.rfind('/');
  if (Slash != std::string::npos && !MakeFolders(Path.substr(0, Slash), Error)) return false;
  const std::string Temporary = Path + ".part";
  const std::string Text = SettingsText(Values);
  std::FILE* File = std::fopen(Temporary.c_str(), "w");
  if (!File) {
    Error = Temporary + ": " + std::strerror(errno);
    return false;
  }
  const bool Written = std::fwrite(Text.data(), 1, Text.size(), File) == Text.size();
  const int Saved = errno;
  if (std::fclose(File) != 0 || !Written) {
    Error = Temporary + ": " + std::strerror(Written ? errno : Saved);
    unlink(Temporary.c_str());
    return false;
  }
  if (std::rename(Temporary.c_str(), Path.c_str()) != 0) {
    Error = Path + ": " + std::strerror(errno);
    unlink(Temporary.c_str());
    return false;
  }
  return true;
}
