// The settings file: its lines, its place, and a write that is whole or
// nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/Settings.h"

namespace {

// Returns the whole file as one string, so that a comparison also catches leftover bytes at the
// end. A file that cannot be opened reads as an empty string.
std::string Read(const std::filesystem::path& Path) {
  std::ifstream File(Path);
  std::ostringstream Text;
  Text << File.rdbuf();
  return Text.str();
}

// A scratch folder that lives as long as the object. The process id in its name keeps test
// processes running at the same time apart; two Folders alive in one process would share the same
// path.
struct Folder {
  Folder()
      : Path(std::filesystem::temp_directory_path() / ("settings-" + std::to_string(getpid()))) {
    // Clears what an earlier run with the same process id may have left, so that each test starts
    // from an empty folder.
    std::filesystem::remove_all(Path);
    std::filesystem::create_directories(Path);
  }
  ~Folder() { std::filesystem::remove_all(Path); }
  std::filesystem::path Path;
};

}  // namespace

TEST(Settings, GoodFilesAreReadBrokenOnesNamedByLine) {
  struct Case {
    const char* Text;
    Settings Expected;
    const char* Error;  // empty for a good file
  };
  // A later line for the same key wins, and blank and comment lines count toward the line number.
  // One bad line voids the whole text: width = 800 before a broken second line still leaves the
  // defaults.
  const Case Cases[] = {
      {"", {}, ""},
      {"# nothing\n\n   \n", {}, ""},
      {"width = 800\nheight=500\r\n", {.Width = 800, .Height = 500}, ""},
      {"  fullscreen   =   yes  \ninteger-scale = no\nsquare-pixels = yes",
       {.Fullscreen = true, .IntegerScale = false, .SquarePixels = true},
       ""},
      {"width = 320\nheight = 200\nwidth = 1000\n", {.Width = 1000, .Height = 200}, ""},
      {"width = 800\nheight 500\n", {}, "line 2: not a line of key = value"},
      {"width = 319\n", {}, "line 1: '319' is not a whole number from 320 to 16384"},
      {"height = 5e2\n", {}, "line 1: '5e2' is not a whole number from 200 to 16384"},
      {"width =\n", {}, "line 1: '' is not a whole number from 320 to 16384"},
      {"fullscreen = true\n", {}, "line 1: 'true' is not yes or no"},
      {"\n# a comment\nscale = 3\n", {}, "line 3: unknown key 'scale'"},
      {"Width = 800\n", {}, "line 1: unknown key 'Width'"},
  };
  for (const Case& C : Cases) {
    Settings Out;
    std::string Error;
    // Parsing must succeed exactly when the case names no error.
    EXPECT_EQ(ParseSettings(C.Text, Out, Error), *C.Error == 0) << C.Text;
    EXPECT_EQ(Error, C.Error) << C.Text;
    EXPECT_EQ(Out, C.Expected) << C.Text;
  }
}

TEST(Settings, WhatIsWrittenReadsBackTheSame) {
  // Each switch is written once as yes and once as no, and 320 by 200 is the smallest size the
  // parser accepts.
  const Settings Cases[] = {
      {},
      {.Width = 1234, .Height = 567},
      {.Fullscreen = false, .IntegerScale = true, .SquarePixels = false},
      {.Width = 320,
       .Height = 200,
       .Fullscreen = true,
       .IntegerScale = false,
       .SquarePixels = true},
  };
  for (const Settings& Values : Cases) {
    Settings Back;
    std::string Error;
    ASSERT_TRUE(ParseSettings(SettingsText(Values), Back, Error)) << Error;
    EXPECT_EQ(Back, Values) << SettingsText(Values);
  }
}

TEST(Settings, ThePathFollowsXdgConfigHomeThenHome) {
  struct Case {
    // A null pointer unsets the variable, which is a different case from setting it to an empty
    // string.
    const char* Config;
    const char* Home;
    const char* Expected;
  };
  const Case Cases[] = {
      {"/xdg", "/home/pilot", "/xdg/flyover/flyover.conf"},
      {nullptr, "/home/pilot", "/home/pilot/.config/flyover/flyover.conf"},
      {"", "/home/pilot", "/home/pilot/.config/flyover/flyover.conf"},
      {"relative", "/home/pilot", "/home/pilot/.config/flyover/flyover.conf"},
      {nullptr, nullptr, ""},
  };
  // The values are copied into strings because setenv and unsetenv may invalidate the pointer that
  // getenv returned.
  const std::string Config = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
  const std::string Home = std::getenv("HOME") ? std::getenv("HOME") : "";
  for (const Case& C : Cases) {
    // The final 1 makes setenv replace an existing value; with 0 the value from the previous case
    // would stay.
    C.Config ? setenv("XDG_CONFIG_HOME", C.Config, 1) : unsetenv("XDG_CONFIG_HOME");
    C.Home ? setenv("HOME", C.Home, 1) : unsetenv("HOME");
    // EXPECT rather than ASSERT lets the loop go on after a mismatch, so the environment is still
    // restored below. The variables belong to the whole process, and later tests would otherwise
    // see the last case's values.
    EXPECT_EQ(SettingsPath(), C.Expected) << (C.Config ? C.Config : "(unset)");
  }
  Config.empty() ? unsetenv("XDG_CONFIG_HOME") : setenv("XDG_CONFIG_HOME", Config.c_str(), 1);
  Home.empty() ? unsetenv("HOME") : setenv("HOME", Home.c_str(), 1);
}

TEST(Settings, AMissingFileIsNoneABrokenOneAWarningAndTheDefaults) {
  Folder Scratch;
  const std::string Path = Scratch.Path / "flyover.conf";
  std::string Warning;
  // No file has been written yet: a missing file gives the defaults without a warning.
  EXPECT_EQ(LoadSettings(Path, Warning), Settings{});
  EXPECT_EQ(Warning, "");
  // The temporary stream is flushed and closed at the end of the statement, so the load on the
  // next line sees the complete file.
  std::ofstream(Path) << "width = 700\nheight = 400\nfullscreen = maybe\n";
  // The valid width and height are dropped together with the bad third line.
  EXPECT_EQ(LoadSettings(Path, Warning), Settings{});
  EXPECT_EQ(Warning, Path + ": line 3: 'maybe' is not yes or no; using the defaults");
  std::ofstream(Path) << "width = 700\nheight = 400\n";
  // Emptied so that the check after the next load cannot see the warning from the broken file.
  Warning.clear();
  EXPECT_EQ(LoadSettings(Path, Warning), (Settings{.Width = 700, .Height = 400}));
  EXPECT_EQ(Warning, "");
  // The path given here is the folder itself. It exists, so it must give a warning and not pass
  // for a missing file.
  EXPECT_EQ(LoadSettings(Scratch.Path, Warning), Settings{});
  EXPECT_EQ(Warning, Scratch.Path.string() + ": is a directory; using the defaults");
}

TEST(Settings, TheFileIsWrittenWholeOrTheOldOneKept) {
  Folder Scratch;
  // Neither config nor flyover exists yet below the scratch folder, so the first save has to
  // create both.
  const std::filesystem::path Path = Scratch.Path / "config/flyover/flyover.conf";
  std::string Error;
  // The folders are made.
  ASSERT_TRUE(SaveSettings(Path, {.Width = 800, .Height = 500}, Error)) << Error;
  EXPECT_EQ(Read(Path), SettingsText({.Width = 800, .Height = 500}));
  // A longer file is replaced by a shorter one, not overwritten in place.
  ASSERT_TRUE(SaveSettings(Path, {.Fullscreen = true}, Error)) << Error;
  EXPECT_EQ(Read(Path), SettingsText({.Fullscreen = true}));
  // The text goes to a .part file beside the target first, and a successful save must leave none
  // behind.
  EXPECT_FALSE(std::filesystem::exists(Path.string() + ".part"));
  // A folder that cannot be written to keeps the old file and says so
  // (a file stands where the temporary file would be written).
  std::filesystem::create_directory(Path.string() + ".part");
  // The directory at the .part path makes opening the temporary file fail before the target is
  // touched. Unlike permission bits, this also stops a test run as root.
  EXPECT_FALSE(SaveSettings(Path, {.Width = 900, .Height = 600}, Error));
  EXPECT_EQ(Error, Path.string() + ".part: Is a directory");
  EXPECT_EQ(Read(Path), SettingsText({.Fullscreen = true}));
  // A path under a file cannot be made.
  EXPECT_FALSE(SaveSettings(Path / "below", {}, Error));
  // The error names the regular file that stands where a folder is needed, not the path below it
  // that was asked for.
  EXPECT_EQ(Error, Path.string() + ": not a directory");
}
