// The settings file: what the window remembers from one run to the next, in
// $XDG_CONFIG_HOME/flyover/flyover.conf (~/.config without it), a few lines
// of "key = value" that a person may edit. Options on the command line win
// over it. A bad line is named in one line of warning and skipped; a file
// that cannot be read (or is no plain file) is named and left alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct Settings {
  std::optional<int> Width = std::nullopt;  // the window's size, from the last resize
  std::optional<int> Height = std::nullopt;
  std::optional<bool> Fullscreen = std::nullopt;
  std::optional<bool> IntegerScale = std::nullopt;
  std::optional<bool> SquarePixels = std::nullopt;
  std::optional<bool> Vsync = std::nullopt;
  std::string ScreenshotDirectory = {};  // empty: none
  std::optional<bool> Enhanced = std::nullopt;
  std::optional<bool> Widescreen = std::nullopt;
  std::optional<bool> Smooth = std::nullopt;
  std::optional<bool> KeysHinted = std::nullopt;  // the first window's line of keys was shown

  bool operator==(const Settings&) const = default;
};

struct SettingNote {
  std::string_view Key;
  std::string_view Value;
  std::string_view Meaning;
};

// Every key of the file, for its parser and the manual page: every choice
// of the window that the command line makes too.
inline constexpr SettingNote SettingNotes[] = {
    {"width", "PIXELS", "the window's width (from 320), as it was last resized"},
    {"height", "PIXELS", "the window's height (from 200), as it was last resized"},
    {"fullscreen", "yes|no", "start in fullscreen, as it was last toggled"},
    {"integer-scale", "yes|no", "as --integer-scale"},
    {"square-pixels", "yes|no", "as --square-pixels"},
    {"vsync", "yes|no", "as --vsync (yes, the default) or --no-vsync"},
    {"screenshot-dir", "DIR", "as --screenshot-dir"},
    {"enhanced", "yes|no", "start with the enhanced picture, as --enhanced"},
    {"widescreen", "yes|no", "as --widescreen"},
    {"smooth", "yes|no", "as --smooth"},
    {"keys-hinted", "yes|no",
     "the first window wrote a line of its keys over the picture (no: once more)"},
};

// The largest settings file read, as for a flight script.
inline constexpr long long SettingsSizeLimit = 16LL << 20;

// Whether a window of Width x Height would be read back from the file.
bool RememberedSize(int Width, int Height);

// Fills Out from the good lines of Text; each bad one is skipped and said
// in Warnings ("line 3: ..."), the others still read.
void ParseSettings(std::string_view Text, Settings& Out, std::vector<std::string>& Warnings);

// The file's text with Values written into Before, the text it had: its
// comments, unknown keys and lines of keys without a value kept as they
// were, each key's first line given its value (later ones dropped), the
// keys it lacked added at the end. A value that would be refused on
// reading is not written.
std::string SettingsText(const Settings& Values, std::string_view Before = {});

// The file's path from the environment, or empty when neither
// XDG_CONFIG_HOME nor HOME is set.
std::string SettingsPath();

// Reads the file at Path, a regular file of at most SettingsSizeLimit bytes
// (a missing one is empty); otherwise says why in Why. Never waits on a FIFO.
bool ReadSettingsFile(const std::string& Path, std::string& Text, std::string& Why);

// The settings in Path, each bad line said in Warnings (named by the file).
// False, with one warning, when the file cannot be read: it is then never
// to be written over.
bool LoadSettings(const std::string& Path, Settings& Out, std::vector<std::string>& Warnings);

// Writes Values into the file as it is now, whole at once: a temporary file
// of this save's own, made in the target's folder, renamed over it. A
// symlinked file is written through to its target, and stays a link. The
// folders are made if need be; on failure Error says why, the old file kept.
bool SaveSettings(const std::string& Path, const Settings& Values, std::string& Error);
