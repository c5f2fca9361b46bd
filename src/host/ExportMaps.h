// Writes the landscape as pictures: the height map in grey levels and the
// colour map through the program's palette, row 0 at the top.
#pragma once

#include <string>

#include "platform/BasicMachine.h"
#include "state/Program.h"

// Builds the maps of World with Machine, writes Directory/height.png and
// Directory/colour.png and says so on standard output. Returns the exit code.
int ExportMaps(BasicMachine& Machine, const std::string& Directory, const WorldChoice& World = {});
