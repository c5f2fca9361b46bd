// The maps read from their files: the native program's part of loading,
// beside the fitting that the page shares.
#include "host/LoadedMaps.h"
#include "host/capture/PngFile.h"

bool LoadMaps(const std::string& HeightPath, const std::string& ColourPath, LoadedWorld& World,
              std::string& Error) {
  MapPicture Heights, Colours;
  for (auto [Path, Picture] : {std::pair{&HeightPath, &Heights}, {&ColourPath, &Colours}}) {
    if (Path->empty()) continue;
    const std::string Why = ReadMapPng(*Path, Picture == &Heights, *Picture);
    if (!Why.empty()) {
      Error = *Path + ": " + Why;
      return false;
    }
  }
  return FitMaps(Heights, HeightPath, ColourPath.empty() ? nullptr : &Colours, ColourPath, World,
                 Error);
}
