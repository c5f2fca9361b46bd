#include "host/common/StandardStreams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

void HoldClosedStandardStreams() {
  // In order from 0: open() takes the lowest free descriptor, which is then
  // the closed stream's own.
  for (int Descriptor = STDIN_FILENO; Descriptor <= STDERR_FILENO; ++Descriptor) {
    if (fcntl(Descriptor, F_GETFD) != -1 || errno != EBADF) continue;
    const int Placeholder = open("/dev/null", O_RDONLY);
    if (Placeholder >= 0 && Placeholder != Descriptor) {
      dup2(Placeholder, Descriptor);
      close(Placeholder);
    }
  }
}
