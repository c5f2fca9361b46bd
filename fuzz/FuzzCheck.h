// A failed property in a fuzz target: say which, and abort so that libFuzzer
// keeps the input that broke it.
#pragma once

#include <cstdio>
#include <cstdlib>

inline void Require(bool Holds, const char* What) {
  if (Holds) return;
  std::fprintf(stderr, "property violated: %s\n", What);
  std::abort();
}
