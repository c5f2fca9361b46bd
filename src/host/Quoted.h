// Quoting what the user gave, in the messages of the command line and the flight scripts.
#pragma once

#include <string>
#include <string_view>

// Text in single quotes, for messages that name what the user gave.
inline std::string Quoted(std::string_view Text) {
  std::string Result(1, '\'');
  Result.append(Text).push_back('\'');
  return Result;
}
