// The settings file: what the window remembers from one run to the next, in
// $XDG_CONFIG_HOME/flyover/flyover.conf (~/.config without it), a few lines
// of "key = value" that a person may edit. Options on the command line win
// over it; a broken file is named in one line of warning and left alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct Settings {
  std::optional<int> Width = std::nullopt;  // the window's size, from the last resize
  std::optional<int> Height = std::nullopt;
  std::optional<bool> Fullscreen = std::nullopt;
  std::optional<bool> IntegerScale = std::nullopt;
  std::optional<bool> SquarePixels = std::nullopt;

  bool operator==(const Settings&) const = default;
};

struct SettingNote {
  std::string_view Key;
  std::string_view Value;
  std::string_view Meaning;
};

// Every key of the file, for its parser and the manual page. The enhanced
// picture's choices join them when the window offers that picture.
inline constexpr SettingNote SettingNotes[] = {
    {"width", "PIXELS", "the window's width (from 320), as it was last resized"},
    {"height", "PIXELS", "the window's height (from 200), as it was last resized"},
    {"fullscreen", "yes|no", "start in fullscreen, as it was last toggled"},
    {"integer-scale", "yes|no", "as --integer-scale"},
    {"square-pixels", "yes|no", "as --square-pixels"},
};

// Fills Out from the text of the file, or says in Error what is wrong and
// on which line (then Out is left as it was).
bool ParseSettings(std::string_view Text, Settings& Out, std::string& Error);
std::string SettingsText(const Settings& Values);

// The file's path from the environment, or empty when neither
// XDG_CONFIG_HOME nor HOME is set.
std::string SettingsPath();

// The settings in Path: none when it does not exist; when it cannot be
// read or is broken, none and one line in Warning.
Settings LoadSettings(const std::string& Path, std::string& Warning);

// Writes the whole file at once (a temporary file renamed over it), making
// its folder if need be; on failure says why in Error and leaves the old file.
bool SaveSettings(const std::string& Path, const Settings& Values, std::string& Error);
