#include "host/ExportMaps.h"

#include <cstdio>
#include <cstring>

#include "host/capture/HalfWritten.h"
#include "host/capture/PngFile.h"
#include "host/common/ExitCodes.h"
#include "host/common/Quoted.h"
#include "shell/Display.h"
#include "shell/Startup.h"

int ExportMaps(BasicMachine& Machine, const std::string& Directory, const WorldChoice& World) {
  Program P(Machine, World);
  // The fly-over's own text phase, so that the dots and every failure
  // (the frame buffer's too) are the flight's.
  if (auto Code = ExitCodeOf([&P] { StartTextPhase(P); })) return *Code;
  LoadPalette(P);
  FillColourMap(P);

  const std::string HeightPath = Directory + "/height.png";
  const std::string ColourPath = Directory + "/colour.png";
  std::string Error = WritePng(HeightPath, MapSide, MapSide, P.World.HeightMap, nullptr);
  if (Error.empty())
    Error = WritePng(ColourPath, MapSide, MapSide, P.World.ColourMap, &Machine.Palette());
  if (Error.empty()) {
    const std::string Line = "\nwrote " + HeightPath + " and " + ColourPath + "\n";
    const int Failure = Machine.WriteStandardOutput(Line.c_str(), Line.size());
    if (Failure == 0) return 0;
    Error = std::string("cannot write to standard output: ") + std::strerror(Failure);
  } else {
    DiscardHalfWritten(HeightPath);
  }
  // On the terminal of the dots, the machine starts the message on a line
  // of its own.
  const std::string Line = "flyover: " + Escaped(Error) + "\n";
  Machine.WriteStandardError(Line.c_str(), Line.size());
  return OutputFailedExitCode;
}
