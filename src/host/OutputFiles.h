// The files of a run, looked at before it starts: every output can be
// created, and no two outputs, nor an output and the flight script, are one
// file (through a symbolic or hard link, or a dangling link to a name).
#pragma once

#include <string>

#include "host/CommandLine.h"

// Empty when the outputs Options names can be written; otherwise the one line
// (without "flyover: ") saying which path and why not. Creates nothing
// that it leaves behind.
std::string CheckOutputFiles(const CommandLineOptions& Options);
