#include "host/terminal/TerminalKind.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

#include "host/common/Quoted.h"

namespace {

// The compiled terminfo format: a header of six little-endian 16-bit
// numbers, the names, the booleans, the numbers (16 or 32 bits, as the
// magic number says) and the offsets of the strings, 0xFFFF or 0xFFFE
// where a string is absent or cancelled.
constexpr int LegacyMagic = 0432;
constexpr int WideMagic = 01036;
constexpr int CursorAddress = 10;  // the string "cup"

// Whether the entry in Bytes has cursor addressing; nothing when the bytes
// are not a terminfo entry.
std::optional<bool> PlacesCursor(const std::string& Bytes) {
  auto Number = [&](std::size_t At) {
    return static_cast<unsigned char>(Bytes[At]) | static_cast<unsigned char>(Bytes[At + 1]) << 8;
  };
  if (Bytes.size() < 12) return std::nullopt;
  const int Magic = Number(0);
  if (Magic != LegacyMagic && Magic != WideMagic) return std::nullopt;
  const std::size_t Names = static_cast<std::size_t>(Number(2));
  const std::size_t Booleans = static_cast<std::size_t>(Number(4));
  const std::size_t Numbers = static_cast<std::size_t>(Number(6));
  const std::size_t Strings = static_cast<std::size_t>(Number(8));
  std::size_t At = 12 + Names + Booleans;
  At += At % 2;
  At += Numbers * (Magic == WideMagic ? 4 : 2);
  if (Strings <= CursorAddress) return false;
  At += 2 * CursorAddress;
  if (At + 2 > Bytes.size()) return std::nullopt;
  const int Offset = Number(At);
  return Offset != 0xFFFF && Offset != 0xFFFE;
}

}  // namespace

std::vector<std::string> TerminfoFolders() {
  std::vector<std::string> Folders;
  if (const char* Own = std::getenv("TERMINFO"); Own && *Own) Folders.emplace_back(Own);
  if (const char* Home = std::getenv("HOME"); Home && *Home)
    Folders.push_back(std::string(Home) + "/.terminfo");
  if (const char* List = std::getenv("TERMINFO_DIRS")) {
    const std::string Text = List;
    for (std::size_t Start = 0; Start <= Text.size();) {
      std::size_t End = Text.find(':', Start);
      if (End == std::string::npos) End = Text.size();
      // An empty member means the system's folders, which follow anyway.
      if (End > Start) Folders.push_back(Text.substr(Start, End - Start));
      Start = End + 1;
    }
  }
  for (const char* System : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"})
    Folders.emplace_back(System);
  return Folders;
}

std::string WhyNoPicture(const char* Term, const std::vector<std::string>& Folders) {
  if (!Term || !*Term) return "TERM is not set, so nothing says the terminal can place its cursor";
  const std::string Name = Term;
  const std::string Cannot = "the terminal " + Quoted(Name) + " cannot place its cursor";
  if (Name == "dumb") return Cannot;
  if (Name.find('/') != std::string::npos) return "";
  for (const std::string& Folder : Folders) {
    // Entries lie in a folder named by their first letter, or by its code
    // in hexadecimal on some systems.
    char Hex[3];
    static constexpr char Digits[] = "0123456789abcdef";
    Hex[0] = Digits[static_cast<unsigned char>(Name[0]) >> 4];
    Hex[1] = Digits[Name[0] & 15];
    Hex[2] = 0;
    for (const std::string& Letter : {std::string(1, Name[0]), std::string(Hex)}) {
      std::ifstream File(Folder + "/" + Letter + "/" + Name, std::ios::binary);
      if (!File) continue;
      const std::string Bytes{std::istreambuf_iterator<char>(File), {}};
      if (const std::optional<bool> Places = PlacesCursor(Bytes)) return *Places ? "" : Cannot;
    }
  }
  return "";
}
