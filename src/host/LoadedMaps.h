// Maps of the user's own fitted to the program's: 256 x 256 cells of
// height 0 to 255, and of colours of the program's palette.
#pragma once

#include <string>
#include <vector>

#include "host/common/MapPicture.h"
#include "platform/DefaultPalette.h"
#include "state/Program.h"

// Levels (Width x Height, row by row, 0 to 65535) resampled to
// MapSide x MapSide, each axis on its own: averaged over the part of the
// picture each cell covers when the side is reduced, bilinear between the
// nearest pixel centres when it is enlarged, the picture wrapping at its
// edges as the map does. Whole-number arithmetic, the same on every machine.
std::vector<U16> FitToMap(const std::vector<U16>& Levels, int Width, int Height);

// The heights of a height map: its full range of grey levels spans 0..255.
std::vector<U8> FittedHeights(const MapPicture& Picture);

// The colours of a colour map, as entries of the palette the program loads
// (0 to 191): a palette entry that is the program's own colour at the same
// place keeps its place, so that exported maps fly again exactly; any
// other colour, once resampled, becomes the entry nearest it in OKLab.
std::vector<U8> FittedColours(const MapPicture& Picture);

// The palette the program loads, as its maps' colours are shown.
const PaletteTable& ProgramPalette();

// The fitted maps of a loaded world, and the choice that flies them.
struct LoadedWorld {
  std::vector<U8> Heights;
  std::vector<U8> Colours;  // empty: shaded from the heights
  WorldChoice Choice() const {
    return {0, Heights.data(), Colours.empty() ? nullptr : Colours.data()};
  }
};

// Fits the pictures of a height map and of a colour map (or none) named
// HeightName and ColourName, or says in Error, in one line naming the
// file, what is wrong with them.
bool FitMaps(const MapPicture& Heights, const std::string& HeightName, const MapPicture* Colours,
             const std::string& ColourName, LoadedWorld& World, std::string& Error);

// Reads and fits the maps at HeightPath and ColourPath (empty: none), or
// says in Error, in one line naming the file, what is wrong with them.
bool LoadMaps(const std::string& HeightPath, const std::string& ColourPath, LoadedWorld& World,
              std::string& Error);

// A seed from the clock, stirred so that starts close together grow
// different worlds.
U32 SeedFromClock();
