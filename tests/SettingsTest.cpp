// The settings file: its lines, its place, what a rewrite keeps, the files
// it refuses to read, and a write that is whole or nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "TestFlights.h"
#include "host/Settings.h"

namespace {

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

std::string Joined(const std::vector<std::string>& Lines) {
  std::string Text;
  for (const std::string& Line : Lines) Text += Line + "|";
  return Text;
}

}  // namespace

TEST(Settings, GoodLinesAreReadBadOnesNamedAndSkipped) {
  struct Case {
    const char* Text;
    Settings Expected;
    const char* Warnings;  // each ended by '|'
  };
  const Case Cases[] = {
      {"", {}, ""},
      {"# nothing\n\n   \n", {}, ""},
      {"width = 800\nheight=500\r\n", {.Width = 800, .Height = 500}, ""},
      {"  fullscreen   =   yes  \ninteger-scale = no\nsquare-pixels = yes",
       {.Fullscreen = true, .IntegerScale = false, .SquarePixels = true},
       ""},
      {"width = 320\nheight = 200\nwidth = 1000\n", {.Width = 1000, .Height = 200}, ""},
      {"width = 800\nheight 500\n", {.Width = 800}, "line 2: not a line of key = value|"},
      {"width = 319\nheight = 300\n",
       {.Height = 300},
       "line 1: '319' is not a whole number from 320 to 16384|"},
      {"height = 5e2\n", {}, "line 1: '5e2' is not a whole number from 200 to 16384|"},
      {"width =\n", {}, "line 1: '' is not a whole number from 320 to 16384|"},
      {"fullscreen = true\nsquare-pixels = yes\n",
       {.SquarePixels = true},
       "line 1: 'true' is not yes or no|"},
      {"vsync = no\nenhanced = yes\nwidescreen = yes\nsmooth = no\nscreenshot-dir = /my shots\n",
       {.Vsync = false,
        .ScreenshotDirectory = "/my shots",
        .Enhanced = true,
        .Widescreen = true,
        .Smooth = false},
       ""},
      {"screenshot-dir =\nkeys-hinted = yes\n",
       {.KeysHinted = true},
       "line 1: screenshot-dir needs a folder|"},
      // A folder that could not be written back as it was read.
      {"screenshot-dir = a\rb\nsmooth = yes\nscreenshot-dir = x\x1b\n",
       {.Smooth = true},
       "line 1: screenshot-dir holds a control character|"
       "line 3: screenshot-dir holds a control character|"},
      {"\n# a comment\nscale = 3\nwidth = 900\nWidth = 800\n",
       {.Width = 900},
       "line 3: unknown key 'scale'|line 5: unknown key 'Width'|"},
  };
  for (const Case& C : Cases) {
    Settings Out;
    std::vector<std::string> Warnings;
    ParseSettings(C.Text, Out, Warnings);
    EXPECT_EQ(Joined(Warnings), C.Warnings) << C.Text;
    EXPECT_EQ(Out, C.Expected) << C.Text;
  }
}

TEST(Settings, WhatIsWrittenReadsBackTheSame) {
  const Settings Cases[] = {
      {},
      {.Width = 1234, .Height = 567},
      {.Fullscreen = false, .IntegerScale = true, .SquarePixels = false},
      {.Width = 320,
       .Height = 200,
       .Fullscreen = true,
       .IntegerScale = false,
       .SquarePixels = true},
      {.Vsync = true,
       .ScreenshotDirectory = "shots",
       .Enhanced = false,
       .Widescreen = true,
       .Smooth = true,
       .KeysHinted = true},
  };
  for (const Settings& Values : Cases) {
    Settings Back;
    std::vector<std::string> Warnings;
    ParseSettings(SettingsText(Values), Back, Warnings);
    EXPECT_EQ(Joined(Warnings), "") << SettingsText(Values);
    EXPECT_EQ(Back, Values) << SettingsText(Values);
  }
}

TEST(Settings, ARewriteKeepsWhatAPersonWroteAndNeverWhatWouldBeRefused) {
  struct Case {
    const char* Before;
    Settings Values;
    const char* After;
  };
  const std::string Fresh = SettingsText({});
  const Case Cases[] = {
      // Comments, blank lines, unknown keys and bad lines stay where they
      // were; a key's line takes its new value in place.
      {"# my window\n\nwidth = 800  # wide\nzoom = 2\nheight 5\nheight = 500\n",
       {.Width = 1000, .Height = 600},
       "# my window\n\nwidth = 1000\nzoom = 2\nheight 5\nheight = 600\n"},
      // A key set twice keeps its first line; keys it lacked are added.
      {"fullscreen = yes\nfullscreen = no\n",
       {.Fullscreen = false, .SquarePixels = true},
       "fullscreen = no\nsquare-pixels = yes\n"},
      // Keys without a value keep their line, even a bad one.
      {"width = wide\ninteger-scale = yes",
       {.Fullscreen = true},
       "width = wide\ninteger-scale = yes\nfullscreen = yes\n"},
      // A size reading would refuse is not written: the old line stays.
      {"width = 800\nheight = 500\n", {.Width = 100, .Height = 50}, "width = 800\nheight = 500\n"},
      {"", {.Width = 16385, .Height = 199}, Fresh.c_str()},
      {"", {.ScreenshotDirectory = "two\nlines"}, Fresh.c_str()},
      {"", {.ScreenshotDirectory = "spaced "}, Fresh.c_str()},
  };
  for (const Case& C : Cases) EXPECT_EQ(SettingsText(C.Values, C.Before), C.After) << C.Before;
  EXPECT_TRUE(RememberedSize(320, 200));
  EXPECT_FALSE(RememberedSize(319, 600));
  EXPECT_FALSE(RememberedSize(800, 199));
  EXPECT_FALSE(RememberedSize(800, 16385));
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

// Only a regular file of at most 16 MiB is read: a device, a FIFO (never
// waited on) or a huge file is one warning and the defaults.
TEST(Settings, OnlyARegularFileIsRead) {
  Folder Scratch;
  const std::string Plain = Scratch.Path / "plain.conf";
  std::ofstream(Plain) << "# mine\nwidth = 700\nheight = 400\nfullscreen = maybe\n";
  const std::string Huge = Scratch.Path / "huge.conf";
  std::ofstream(Huge) << std::string(20 << 20, '#');
  const std::string Fifo = Scratch.Path / "fifo.conf";
  ASSERT_EQ(mkfifo(Fifo.c_str(), 0600), 0);
  struct Case {
    std::string Name;
    std::string LinkTo;  // empty: Name itself
    Settings Expected;
    bool Readable;
    std::string Warnings;
  };
  const Settings Good{.Width = 700, .Height = 400};
  const std::string Maybe = ": line 4: 'maybe' is not yes or no; skipped|";
  const Case Cases[] = {
      {"missing.conf", "", {}, true, ""},
      {"plain.conf", "", Good, true, Plain + Maybe},
      {"link.conf", "plain.conf", Good, true, "link.conf" + Maybe},
      {"zero.conf", "/dev/zero", {}, false, "zero.conf: not a regular file; using the defaults|"},
      {"random.conf",
       "/dev/urandom",
       {},
       false,
       "random.conf: not a regular file; using the defaults|"},
      {"fifo.conf", "", {}, false, Fifo + ": not a regular file; using the defaults|"},
      {"huge.conf", "", {}, false, Huge + ": larger than 16 MiB; using the defaults|"},
      {"", "", {}, false, Scratch.Path.string() + "/: is a directory; using the defaults|"},
  };
  for (const Case& C : Cases) {
    std::string Path = Scratch.Path.string() + "/" + C.Name;
    if (!C.LinkTo.empty()) {
      std::filesystem::create_symlink(C.LinkTo, Path);
      Path = C.Name;  // named relative to the folder, as the warning shows
      ASSERT_EQ(chdir(Scratch.Path.c_str()), 0);
    }
    Settings Out;
    std::vector<std::string> Warnings;
    EXPECT_EQ(LoadSettings(Path, Out, Warnings), C.Readable) << Path;
    EXPECT_EQ(Out, C.Expected) << Path;
    EXPECT_EQ(Joined(Warnings), C.Warnings) << Path;
  }
  ASSERT_EQ(chdir("/"), 0);
}

TEST(Settings, TheFileIsWrittenWholeOrTheOldOneKept) {
  Folder Scratch;
  const std::filesystem::path Path = Scratch.Path / "config/flyover/flyover.conf";
  std::string Error;
  // The folders are made.
  ASSERT_TRUE(SaveSettings(Path, {.Width = 800, .Height = 500}, Error)) << Error;
  EXPECT_EQ(ReadFile(Path), SettingsText({.Width = 800, .Height = 500}));
  // What a person added survives the next save.
  std::ofstream(Path, std::ios::app) << "# keep me\nzoom = 2\n";
  ASSERT_TRUE(SaveSettings(Path, {.Width = 900, .Fullscreen = true}, Error)) << Error;
  EXPECT_EQ(ReadFile(Path), SettingsText({.Width = 900, .Height = 500}) +
                                "# keep me\nzoom = 2\nfullscreen = yes\n");
  // No temporary file is left, and the file keeps its permissions.
  std::filesystem::permissions(Path, std::filesystem::perms(0600));
  ASSERT_TRUE(SaveSettings(Path, {.Fullscreen = false}, Error)) << Error;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Path.parent_path()), {}), 1);
  EXPECT_EQ(std::filesystem::status(Path).permissions(), std::filesystem::perms(0600));
  // A file that is not a regular one is never written over.
  const std::filesystem::path Fifo = Scratch.Path / "fifo.conf";
  ASSERT_EQ(mkfifo(Fifo.c_str(), 0600), 0);
  EXPECT_FALSE(SaveSettings(Fifo, {.Fullscreen = true}, Error));
  EXPECT_EQ(Error, Fifo.string() + ": not a regular file");
  EXPECT_TRUE(std::filesystem::is_fifo(Fifo));
  // A path under a file cannot be made.
  EXPECT_FALSE(SaveSettings(Path / "below", {}, Error));
  EXPECT_EQ(Error, Path.string() + ": not a directory");
}

// A settings file kept elsewhere by a link (dotfiles) stays a link: the
// save goes through it, through a chain of links too, relative or not.
TEST(Settings, ALinkedFileStaysALink) {
  Folder Scratch;
  std::filesystem::create_directories(Scratch.Path / "dotfiles/flyover");
  std::filesystem::create_directories(Scratch.Path / "config/flyover");
  const std::filesystem::path Real = Scratch.Path / "dotfiles/flyover/real.conf";
  std::ofstream(Real) << "# from my dotfiles\nwidth = 640\n";
  const std::filesystem::path Middle = Scratch.Path / "dotfiles/flyover.conf";
  const std::filesystem::path Path = Scratch.Path / "config/flyover/flyover.conf";
  std::filesystem::create_symlink("flyover/real.conf", Middle);
  std::filesystem::create_symlink(Middle, Path);
  std::string Error;
  ASSERT_TRUE(SaveSettings(Path, {.Width = 1000, .Height = 700}, Error)) << Error;
  EXPECT_TRUE(std::filesystem::is_symlink(Path));
  EXPECT_TRUE(std::filesystem::is_symlink(Middle));
  EXPECT_EQ(ReadFile(Real), "# from my dotfiles\nwidth = 1000\nheight = 700\n");
  // A link to a file not there yet makes it.
  const std::filesystem::path Dangling = Scratch.Path / "config/flyover/new.conf";
  std::filesystem::create_symlink("../../dotfiles/new.conf", Dangling);
  ASSERT_TRUE(SaveSettings(Dangling, {.Fullscreen = true}, Error)) << Error;
  EXPECT_TRUE(std::filesystem::is_symlink(Dangling));
  EXPECT_EQ(ReadFile(Scratch.Path / "dotfiles/new.conf"), SettingsText({.Fullscreen = true}));
}

// Two windows closing at once, many times over: each save is whole, and a
// reader meanwhile only ever finds one saver's file or the other's.
TEST(Settings, TwoSaversRacingNeverBreakTheFile) {
  Folder Scratch;
  const std::string Path = Scratch.Path / "flyover.conf";
  const Settings Sizes[] = {{.Width = 800, .Height = 500}, {.Width = 1000, .Height = 600}};
  std::string Error;
  ASSERT_TRUE(SaveSettings(Path, Sizes[0], Error)) << Error;
  pid_t Savers[2];
  for (int Saver = 0; Saver < 2; ++Saver) {
    Savers[Saver] = fork();
    ASSERT_GE(Savers[Saver], 0);
    if (Savers[Saver] == 0) {
      std::string Failure;
      for (int Round = 0; Round < 300; ++Round)
        if (!SaveSettings(Path, Sizes[Saver], Failure)) _exit(1);
      _exit(0);
    }
  }
  int Broken = 0;
  int Running = 2;
  while (Running > 0) {
    const std::string Text = ReadFile(Path);
    Broken += Text != SettingsText(Sizes[0]) && Text != SettingsText(Sizes[1]);
    for (pid_t& Saver : Savers) {
      int Status = 0;
      if (Saver > 0 && waitpid(Saver, &Status, WNOHANG) == Saver) {
        EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
        Saver = 0;
        --Running;
      }
    }
  }
  EXPECT_EQ(Broken, 0);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Scratch.Path), {}), 1);
}
