/*
 * Reads the settings file, and writes it back with new values merged into its old text.
 * LoadSettings gets the text from ReadSettingsFile and passes it to ParseSettings, where Apply
 * sets one field for each good line and bad lines become warnings. SaveSettings reads the file
 * again, lets SettingsText replace only the lines it has values for, and renames a finished
 * temporary over the target. Apply and ValueText mirror each other in keys and limits, so that
 * what is written can be read back. A new key needs a place in both and in SettingNotes.
 */
#include "host/Settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/common/PathParts.h"
#include "host/common/Quoted.h"

namespace {

// Shared by reading, writing and RememberedSize, which must agree, or a saved size would be
// refused at the next start.
constexpr int MinimumWidth = 320;
constexpr int MinimumHeight = 200;
constexpr int MaximumSide = 16384;

// '\r' is trimmed so that a file with CRLF line ends reads the same. The result is a view into
// Text and lives no longer than it does.
std::string_view Trimmed(std::string_view Text) {
  const std::size_t First = Text.find_first_not_of(" \t\r");
  if (First == std::string_view::npos) return {};
  return Text.substr(First, Text.find_last_not_of(" \t\r") - First + 1);
}

// A folder the file holds as it is: no control character (a line end, a
// NUL, which no path can hold) and no space at an end, which reading trims.
bool FolderFits(std::string_view Folder) {
  return !Folder.empty() && Trimmed(Folder) == Folder &&
         std::none_of(Folder.begin(), Folder.end(), [](char C) {
           // With a signed char, the bytes of a UTF-8 name would be negative and count as below
           // 0x20; the cast lets them through.
           const auto Byte = static_cast<unsigned char>(C);
           return Byte < 0x20 || Byte == 0x7F;
         });
}

bool Size(std::string_view Text, int Low, std::optional<int>& Out, std::string& Why) {
  int Value = 0;
  const char* End = Text.data() + Text.size();
  auto [Stop, Status] = std::from_chars(Text.data(), End, Value);
  // Stop must reach End, which refuses "640px"; a number too large for int shows in Status. Out
  // keeps its old value on a refusal.
  if (Text.empty() || Status != std::errc() || Stop != End || Value < Low || Value > MaximumSide) {
    Why = Quoted(Text) + " is not a whole number from " + std::to_string(Low) + " to " +
          std::to_string(MaximumSide);
    return false;
  }
  Out = Value;
  return true;
}

// The match is exact: "Yes" and "true" are refused.
bool YesNo(std::string_view Text, std::optional<bool>& Out, std::string& Why) {
  if (Text != "yes" && Text != "no") {
    Why = Quoted(Text) + " is not yes or no";
    return false;
  }
  Out = Text == "yes";
  return true;
}

// Asks SettingNotes, not Apply: a key missing from that table could be read, but SettingsText
// would not write it.
bool Known(std::string_view Key) {
  return std::any_of(std::begin(SettingNotes), std::end(SettingNotes),
                     [Key](const SettingNote& Note) { return Note.Key == Key; });
}

// Every refusal must fill Why, because ParseSettings looks at that and not at the result.
bool Apply(Settings& S, std::string_view Key, std::string_view Value, std::string& Why) {
  if (Key == "width") return Size(Value, MinimumWidth, S.Width, Why);
  if (Key == "height") return Size(Value, MinimumHeight, S.Height, Why);
  if (Key == "fullscreen") return YesNo(Value, S.Fullscreen, Why);
  if (Key == "integer-scale") return YesNo(Value, S.IntegerScale, Why);
  if (Key == "square-pixels") return YesNo(Value, S.SquarePixels, Why);
  if (Key == "vsync") return YesNo(Value, S.Vsync, Why);
  if (Key == "enhanced") return YesNo(Value, S.Enhanced, Why);
  if (Key == "widescreen") return YesNo(Value, S.Widescreen, Why);
  if (Key == "smooth") return YesNo(Value, S.Smooth, Why);
  if (Key == "keys-hinted") return YesNo(Value, S.KeysHinted, Why);
  if (Key == "screenshot-dir") {
    if (Value.empty()) {
      Why = "screenshot-dir needs a folder";
      return false;
    }
    // ParseSettings has trimmed Value and the empty case is gone, so a control character is the
    // one reason left to fail here.
    if (!FolderFits(Value)) {
      Why = "screenshot-dir holds a control character";
      return false;
    }
    S.ScreenshotDirectory = Value;
    return true;
  }
  Why = "unknown key " + Quoted(Key);
  return false;
}

// The value written for Key, or none when it has none or one that reading
// would refuse.
std::optional<std::string> ValueText(const Settings& S, std::string_view Key) {
  // Takes the limits that Size takes. A side outside them gives no value, and SettingsText then
  // leaves the file's line as it was.
  auto Side = [](std::optional<int> Value, int Low) -> std::optional<std::string> {
    if (!Value || *Value < Low || *Value > MaximumSide) return std::nullopt;
    return std::to_string(*Value);
  };
  // Unset is not "no": it gives no value at all, so the file does not gain a choice that was not
  // made.
  auto Flag = [](std::optional<bool> Value) -> std::optional<std::string> {
    if (!Value) return std::nullopt;
    return *Value ? "yes" : "no";
  };
  if (Key == "width") return Side(S.Width, MinimumWidth);
  if (Key == "height") return Side(S.Height, MinimumHeight);
  if (Key == "fullscreen") return Flag(S.Fullscreen);
  if (Key == "integer-scale") return Flag(S.IntegerScale);
  if (Key == "square-pixels") return Flag(S.SquarePixels);
  if (Key == "vsync") return Flag(S.Vsync);
  if (Key == "enhanced") return Flag(S.Enhanced);
  if (Key == "widescreen") return Flag(S.Widescreen);
  if (Key == "smooth") return Flag(S.Smooth);
  if (Key == "keys-hinted") return Flag(S.KeysHinted);
  // A folder the file cannot hold as it is is not written.
  if (Key == "screenshot-dir" && FolderFits(S.ScreenshotDirectory)) return S.ScreenshotDirectory;
  return std::nullopt;
}

// The key a line of the file sets, or empty for a comment, a blank line or
// one that is no "key = value".
std::string_view KeyOf(std::string_view Line) {
  // "width = 640" gives "width"; "# width = 640" gives nothing, which makes SettingsText copy the
  // line unchanged.
  Line = Trimmed(Line);
  const std::size_t Equals = Line.find('=');
  if (Line.empty() || Line.front() == '#' || Equals == std::string_view::npos) return {};
  return Trimmed(Line.substr(0, Equals));
}

// Calls Each with every line of Text, without its line end.
template <typename Visit>
void ForEachLine(std::string_view Text, Visit Each) {
  while (!Text.empty()) {
    // Without a line end, find gives npos and End becomes the size, so an unterminated last line
    // is still visited. "a\nb" and "a\nb\n" both give two lines; empty text gives none.
    const std::size_t End = std::min(Text.find('\n'), Text.size());
    Each(Text.substr(0, End));
    Text.remove_prefix(std::min(End + 1, Text.size()));
  }
}

bool IsDirectory(const std::string& Path) {
  struct stat Info {};
  return stat(Path.c_str(), &Info) == 0 && S_ISDIR(Info.st_mode);
}

// Makes Path and the folders above it.
bool MakeFolders(const std::string& Path, std::string& Error) {
  // Works upwards until a folder exists, then makes the missing ones on the way back. For /a/b/c
  // with only /a present, it makes /a/b and then /a/b/c. Folders already made stay if a later one
  // fails.
  if (Path.empty() || IsDirectory(Path)) return true;
  const std::size_t Slash = Path.rfind('/');
  if (Slash != std::string::npos && Slash > 0 && !MakeFolders(Path.substr(0, Slash), Error))
    return false;
  if (mkdir(Path.c_str(), 0755) != 0) {
    // IsDirectory has just said no, so EEXIST means that something else holds the name.
    Error = Path + ": " + (errno == EEXIST ? "not a directory" : std::strerror(errno));
    return false;
  }
  return true;
}

// The file a path names at the end of its symlinks (itself when it is none,
// or does not exist), so that a linked settings file stays a link.
bool LinkTarget(std::string Path, std::string& Target, std::string& Error) {
  // Follows one link a pass; the limit ends a circle of links. A failing lstat also ends the walk,
  // so a dangling link yields the name it points to, which the save can then create.
  for (int Hops = 0; Hops < 40; ++Hops) {
    struct stat Info {};
    if (lstat(Path.c_str(), &Info) != 0 || !S_ISLNK(Info.st_mode)) {
      Target = Path;
      return true;
    }
    std::string Link(4096, '\0');
    const ssize_t Length = readlink(Path.c_str(), Link.data(), Link.size());
    // readlink cuts a long target without saying so; a completely filled buffer is therefore
    // treated as too long.
    if (Length < 0 || static_cast<std::size_t>(Length) >= Link.size()) {
      Error = Path + ": " + (Length < 0 ? std::strerror(errno) : "the link is too long");
      return false;
    }
    Link.resize(static_cast<std::size_t>(Length));
    // A relative link counts from the folder that holds it, not from the working directory:
    // /c/f.conf linked to ../d/f.conf becomes /c/../d/f.conf.
    Path = Link.front() == '/' ? Link : FolderOf(Path) + "/" + Link;
  }
  Error = Path + ": " + std::strerror(ELOOP);
  return false;
}

}  // namespace

// Judges the pair as a whole. ValueText looks at each side alone and for 300 x 400 would drop the
// width but keep the height.
bool RememberedSize(int Width, int Height) {
  return Width >= MinimumWidth && Width <= MaximumSide && Height >= MinimumHeight &&
         Height <= MaximumSide;
}

// Lays the file over Out: fields that no good line names keep their values, and of two good lines
// with one key the later wins.
void ParseSettings(std::string_view Text, Settings& Out, std::vector<std::string>& Warnings) {
  int Number = 0;
  ForEachLine(Text, [&](std::string_view Raw) {
    // Counted before blank lines and comments are skipped, so that a warning gives the line number
    // an editor shows.
    ++Number;
    const std::string_view Line = Trimmed(Raw);
    if (Line.empty() || Line.front() == '#') return;
    // The first '=' splits the line, so a folder may itself hold one: "screenshot-dir = /a=b" sets
    // "/a=b".
    const std::size_t Equals = Line.find('=');
    std::string Why;
    if (Equals == std::string_view::npos)
      Why = "not a line of key = value";
    else
      Apply(Out, Trimmed(Line.substr(0, Equals)), Trimmed(Line.substr(Equals + 1)), Why);
    if (!Why.empty()) Warnings.push_back("line " + std::to_string(Number) + ": " + Why);
  });
}

// Keeps the old text's order. With Width 800, the lines "width = 640", "# mine", "width = 700"
// become "width = 800", "# mine": the first line of a key is rewritten and its repeats are
// dropped. With Width unset, all three stay.
std::string SettingsText(const Settings& Values, std::string_view Before) {
  std::string Text;
  // Only a new or blank file gets the header; otherwise each save would add another.
  if (Trimmed(Before).empty())
    Text =
        "# flyover's settings, written when its window closes: key = value, one a line\n"
        "# (man flyover). Options on the command line win over them.\n";
  // Holds views into Before, which outlives it.
  std::vector<std::string_view> Written;
  ForEachLine(Before, [&](std::string_view Line) {
    const std::string_view Key = KeyOf(Line);
    const std::optional<std::string> Value = Known(Key) ? ValueText(Values, Key) : std::nullopt;
    if (!Value) {
      Text.append(Line).append("\n");
    } else if (std::find(Written.begin(), Written.end(), Key) == Written.end()) {
      Text.append(Key).append(" = ").append(*Value).append("\n");
      Written.push_back(Key);
    }
  });
  // Adds the values whose key had no line yet, in the table's order.
  for (const SettingNote& Note : SettingNotes) {
    const std::optional<std::string> Value = ValueText(Values, Note.Key);
    if (Value && std::find(Written.begin(), Written.end(), Note.Key) == Written.end())
      Text.append(Note.Key).append(" = ").append(*Value).append("\n");
  }
  return Text;
}

// With HOME=/home/u and no absolute XDG_CONFIG_HOME, the result is
// /home/u/.config/flyover/flyover.conf. It is empty when neither variable gives a folder.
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

bool ReadSettingsFile(const std::string& Path, std::string& Text, std::string& Why) {
  Text.clear();
  // Not blocking: a FIFO is refused below, not waited on for a writer.
  const int File = open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (File < 0) {
    // A missing file counts as an empty one, so a first run gives no warning and a first save
    // starts from nothing.
    if (errno == ENOENT) return true;
    Why = std::strerror(errno);
    return false;
  }
  struct stat Info {};
  // Asks the open descriptor, not the path, so the file checked is the file read even if the name
  // is replaced meanwhile.
  bool Good = fstat(File, &Info) == 0;
  if (!Good) {
    Why = std::strerror(errno);
  } else if (S_ISDIR(Info.st_mode)) {
    Why = "is a directory";
    Good = false;
  } else if (!S_ISREG(Info.st_mode)) {
    Why = "not a regular file";
    Good = false;
  } else if (Info.st_size > SettingsSizeLimit) {
    Why = "larger than 16 MiB";
    Good = false;
  }
  // The cap holds also for a file that grows while it is read.
  char Block[65536];
  while (Good) {
    const ssize_t Count = read(File, Block, sizeof Block);
    if (Count < 0 && errno == EINTR) continue;
    if (Count < 0) {
      Why = std::strerror(errno);
      Good = false;
    } else if (Count == 0) {
      break;
    } else if (Text.size() + static_cast<std::size_t>(Count) >
               static_cast<std::size_t>(SettingsSizeLimit)) {
      Why = "larger than 16 MiB";
      Good = false;
    } else {
      Text.append(Block, static_cast<std::size_t>(Count));
    }
  }
  close(File);
  // A partly read text must not reach a caller as if it were whole.
  if (!Good) Text.clear();
  return Good;
}

bool LoadSettings(const std::string& Path, Settings& Out, std::vector<std::string>& Warnings) {
  std::string Text;
  std::string Why;
  if (!ReadSettingsFile(Path, Text, Why)) {
    Warnings.push_back(Path + ": " + Why + "; using the defaults");
    return false;
  }
  std::vector<std::string> Lines;
  ParseSettings(Text, Out, Lines);
  for (const std::string& Line : Lines) Warnings.push_back(Path + ": " + Line + "; skipped");
  return true;
}

bool SaveSettings(const std::string& Path, const Settings& Values, std::string& Error) {
  std::string Target;
  // The link is resolved first because a rename onto Path would replace the link itself with a
  // plain file. Its target may lie in a folder not made yet, hence the second MakeFolders.
  if (!MakeFolders(FolderOf(Path), Error) || !LinkTarget(Path, Target, Error)) return false;
  const std::string Folder = FolderOf(Target);
  if (!MakeFolders(Folder, Error)) return false;
  std::string Before;
  std::string Why;
  // Stops here if the old file cannot be read; going on would replace it with a text that lacks
  // its comments and unknown keys.
  if (!ReadSettingsFile(Target, Before, Why)) {
    Error = Target + ": " + Why;
    return false;
  }
  const std::string Text = SettingsText(Values, Before);
  // A name of this save's own, made anew (mkstemps opens it exclusively),
  // so that two windows closing at once never write into one file.
  std::string Temporary = Target + ".XXXXXX.part";
  // The 5 is the length of ".part", which mkstemps leaves alone while it fills in the X's in
  // place. The file lies beside Target because rename cannot cross file systems.
  const int File = mkstemps(Temporary.data(), 5);
  if (File < 0) {
    Error = Temporary + ": " + std::strerror(errno);
    return false;
  }
  struct stat Old {};
  // mkstemps creates the file readable by its owner only, so the old file's permission bits are
  // copied over, or 0644 is set for a new one.
  const mode_t Mode = stat(Target.c_str(), &Old) == 0 ? Old.st_mode & 07777 : 0644;
  std::size_t Done = 0;
  int Failure = fchmod(File, Mode) == 0 ? 0 : errno;
  // write may take only part of the text, so Done moves by what was taken; an interrupted call
  // adds nothing and is tried again.
  while (Failure == 0 && Done < Text.size()) {
    const ssize_t Count = write(File, Text.data() + Done, Text.size() - Done);
    if (Count < 0 && errno != EINTR) Failure = errno;
    if (Count > 0) Done += static_cast<std::size_t>(Count);
  }
  // The data must be on disk before the rename, or a crash could leave the settings' name on an
  // incomplete file.
  if (Failure == 0 && fsync(File) != 0) Failure = errno;
  // Closes after a failure too, but keeps the first error, which names the real cause.
  if (close(File) != 0 && Failure == 0) Failure = errno;
  if (Failure != 0) {
    Error = Temporary + ": " + std::strerror(Failure);
    unlink(Temporary.c_str());
    return false;
  }
  // The rename replaces the old file in one step: a reader finds the old text or the new, not a
  // mixture.
  if (std::rename(Temporary.c_str(), Target.c_str()) != 0) {
    Error = Target + ": " + std::strerror(errno);
    unlink(Temporary.c_str());
    return false;
  }
  return true;
}
