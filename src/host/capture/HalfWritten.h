// Output files cut short by a failed write.
#pragma once

#include <string>

// Removes the file at Path, so that nothing half written is left behind;
// anything but a plain file (a device such as /dev/full, a pipe) is left
// where it is.
void DiscardHalfWritten(const std::string& Path);
