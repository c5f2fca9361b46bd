// The folder and the name of a file's path, by its last slash, as the
// outputs are checked and the settings file is written.
#pragma once

#include <string>

// What comes before the last slash: "." for a bare name, "/" at the root.
inline std::string FolderOf(const std::string& Path) {
  const std::size_t Slash = Path.rfind('/');
  if (Slash == std::string::npos) return ".";
  return Slash == 0 ? "/" : Path.substr(0, Slash);
}

// What comes after it.
inline std::string NameOf(const std::string& Path) { return Path.substr(Path.rfind('/') + 1); }
