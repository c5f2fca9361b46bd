// Whether the terminal can show the picture at all: the picture is drawn
// by placing the cursor, so a terminal that cannot (TERM=dumb, an editor's
// shell buffer, a terminal that TERM does not name) would only fill with
// escape codes. The terminfo database says what a terminal can do; a
// terminal it does not know is taken to be one of the usual ones that can.
#pragma once

#include <string>
#include <vector>

// The folders searched for terminfo entries, as the curses library
// searches them: $TERMINFO, ~/.terminfo, $TERMINFO_DIRS, then the system's.
std::vector<std::string> TerminfoFolders();

// Empty when the terminal that Term names (TERM's value, or null when it
// is not set) can place its cursor; otherwise why it cannot show the picture.
std::string WhyNoPicture(const char* Term, const std::vector<std::string>& Folders);
