// The flight a benchmark tool flies, read from its file: a flight that
// cannot be read ends the tool, saying why.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "host/headless/HeadlessMachine.h"

inline HeadlessOptions FlightOptions(const std::string& Path, const char* Tool) {
  HeadlessOptions Options;
  FlightScript Script;
  std::string Error;
  if (!LoadFlightScript(Path, Script, Error)) {
    std::fprintf(stderr, "%s: %s\n", Tool, Error.c_str());
    std::exit(1);
  }
  Options.Script = std::move(Script);
  return Options;
}
