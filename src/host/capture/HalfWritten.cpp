/*
 * Deletes regular files only; lstat looks at a symbolic link itself.
 */
#include "host/capture/HalfWritten.h"

#include <sys/stat.h>

#include <cstdio>

void DiscardHalfWritten(const std::string& Path) {
  struct stat Info {};
  if (lstat(Path.c_str(), &Info) == 0 && S_ISREG(Info.st_mode)) std::remove(Path.c_str());
}
