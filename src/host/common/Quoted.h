// Showing what the user gave, in the messages of the command line and the
// flight scripts: control characters escaped, so that a message stays one
// line and shows what the terminal would otherwise act on.
#pragma once

#include <string>
#include <string_view>

// Text with every control character (and DEL) written as \n, \r, \t, \e or
// \xHH, and so is a byte-order mark, which shows as nothing at all; other
// bytes, UTF-8 or not, as they are.
inline std::string Escaped(std::string_view Text) {
  std::string Result;
  for (std::size_t I = 0; I < Text.size(); ++I) {
    const char C = Text[I];
    const auto Byte = static_cast<unsigned char>(C);
    if (Text.substr(I).starts_with("\xEF\xBB\xBF")) {
      Result += "\\xef\\xbb\\xbf";
      I += 2;
      continue;
    }
    if (Byte >= 0x20 && Byte != 0x7F) {
      Result += C;
      continue;
    }
    switch (Byte) {
      case '\n': Result += "\\n"; break;
      case '\r': Result += "\\r"; break;
      case '\t': Result += "\\t"; break;
      case 0x1B: Result += "\\e"; break;
      default: {
        constexpr char Digits[] = "0123456789abcdef";
        Result += "\\x";
        Result += Digits[Byte >> 4];
        Result += Digits[Byte & 15];
      }
    }
  }
  return Result;
}

// Text in single quotes, escaped, for messages that name what the user
// gave; past MostQuoted bytes it is cut (not inside a UTF-8 character) and
// ends with an ellipsis, so that a message stays a line.
constexpr std::size_t MostQuoted = 64;
inline std::string Quoted(std::string_view Text) {
  std::string Result(1, '\'');
  if (Text.size() <= MostQuoted) {
    Result.append(Escaped(Text)).push_back('\'');
    return Result;
  }
  std::size_t Cut = MostQuoted;
  while (Cut > 0 && (static_cast<unsigned char>(Text[Cut]) & 0xC0) == 0x80) --Cut;
  Result.append(Escaped(Text.substr(0, Cut))).append("...'");
  return Result;
}
