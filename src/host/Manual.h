// The manual page and the bash completion, made from the option table, the
// keys, the exit codes and the settings file's keys, so that they list
// exactly what the program has.
#pragma once

#include <string>
#include <string_view>

// The page in roff for section 6; Date (YYYY-MM-DD) heads it, DocDir is
// where the README and the guides are installed.
std::string ManualPage(std::string_view Date, std::string_view DocDir);
std::string BashCompletion();
