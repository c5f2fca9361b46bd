// The three standard streams as the program found them.
#pragma once

// A standard stream that was closed when the process started stays unusable:
// its descriptor is held by /dev/null opened read-only, so that a file the
// program opens later cannot take its number, and a write to it still fails
// with EBADF as it would on the closed descriptor.
void HoldClosedStandardStreams();
