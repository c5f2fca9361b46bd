// The maps read from their files: the native program's part of loading,
// beside the fitting that the page shares.
#include "host/LoadedMaps.h"
#include "host/capture/PngFile.h"

bool LoadMaps(const std::string& HeightPath, const std::string& ColourPath, LoadedWorld& World,
              std::string& Error) {
  MapPicture Heights, Colours;
  std::string Why = ReadMapPng(HeightPath, true, Heights);
  if (!Why.empty()) {
    Error = HeightPath + ": " + Why;
    return false;
  }
  if (!ColourPath.empty()) {
    Why = ReadMapPng(ColourPath, false, Colours);
    if (Why.empty() && (Colours.Width != Heights.Width || Colours.Height != Heights.Height))
      Why = "is " + std::to_string(Colours.Width) + " x " + std::to_string(Colours.Height) +
            " pixels, the height map " + HeightPath + " " + std::to_string(Heights.Width) + " x " +
            std::to_string(Heights.Height) + ": a colour map is the height map's size";
    if (!Why.empty()) {
      Error = ColourPath + ": " + Why;
      return false;
    }
  }
  World.Heights = FittedHeights(Heights);
  World.Colours = ColourPath.empty() ? std::vector<U8>() : FittedColours(Colours);
  return true;
}
