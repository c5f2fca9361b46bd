// Flights and files for the tests: flight scripts parsed or read as a test
// needs them (a script that is none fails the test), files read whole, and
// a trace written to a temporary file taken back.
#pragma once

#include <cstdio>
#include <string>

#include "host/headless/HeadlessMachine.h"

// The script of Text.
FlightScript ParsedScript(const std::string& Text);

// Headless options that fly the script of the file Path, or reference
// flight Name of the fixtures (golden/Name.flight).
HeadlessOptions FlightFromFile(const std::string& Path);
HeadlessOptions ReferenceFlight(const std::string& Name);

// The whole file as it is; empty where it cannot be read.
std::string ReadFile(const std::string& Path);

// All that was written to File, which is closed.
std::string TakeFile(std::FILE* File);
