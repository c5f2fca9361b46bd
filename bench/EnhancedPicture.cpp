// Writes one enhanced picture as a PNG, for looking at it:
//   flyover_enhanced_picture [--linear-light] OUT.png WIDTH HEIGHT
//                            [FRAMES [FLIGHT [DRAWN [THREADS]]]]
// flies FLIGHT (default the benchmark flight) headless for FRAMES frames
// (default 200) and draws the scene of the last one; the exact frame of the
// same tick goes beside it, as OUT.png.exact.png. DRAWN (default 1) draws
// the scenes of the last DRAWN frames one after the other, whole, on
// THREADS threads (default the machine's cores), the last of them written:
// bench/enhanced-instructions.sh counts the instructions of a frame so.
// --linear-light blends the shades' palette entries in linear light, to
// set beside the picture as it is drawn.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BenchFlight.h"
#include "QuietMachine.h"
#include "enhanced/EnhancedRenderer.h"
#include "host/capture/PngFile.h"
#include "shell/Startup.h"

int main(int Count, char** Arguments) {
  ShadeBlend Blend = PictureShadeBlend;
  if (Count > 1 && std::strcmp(Arguments[1], "--linear-light") == 0) {
    Blend = ShadeBlend::LinearLight;
    --Count;
    ++Arguments;
  }
  if (Count < 4) {
    std::fprintf(stderr,
                 "usage: flyover_enhanced_picture [--linear-light] OUT.png WIDTH HEIGHT [FRAMES "
                 "[FLIGHT [DRAWN [THREADS]]]]\n");
    return 2;
  }
  const int Width = std::atoi(Arguments[2]);
  const int Height = std::atoi(Arguments[3]);
  const auto Frames = static_cast<U32>(Count > 4 ? std::atoi(Arguments[4]) : 200);
  const std::string Flight = Count > 5 ? Arguments[5] : FLYOVER_BENCH_FLIGHT;
  const auto Drawn = static_cast<std::size_t>(std::max(1, Count > 6 ? std::atoi(Arguments[6]) : 1));
  const int Threads = Count > 7 ? std::atoi(Arguments[7]) : DefaultRenderThreads();
  MachineOptions Limit;
  Limit.FrameLimit = Frames;
  QuietMachine Machine(Limit, FlightOptions(Flight, "flyover_enhanced_picture"));
  Program P(Machine);
  std::vector<SceneState> Scenes;
  std::vector<U8> Exact;
  // The palette of graphics mode, which a flight's return to text mode
  // replaces.
  PaletteTable Colours{};
  Machine.OnFrame = [&](const PresentedFrame& Frame) {
    Scenes.push_back(SceneOf(P));
    Exact.assign(Frame.FrameBuffer, Frame.FrameBuffer + ScreenBytes);
    Colours = Machine.Palette();
  };
  RunProgram(P);
  if (Scenes.empty()) {
    std::fprintf(stderr, "flyover_enhanced_picture: %s: no frame presented\n", Flight.c_str());
    return 1;
  }
  EnhancedRenderer Renderer(Threads, true, Blend);
  EnhancedFrame Picture;
  const std::size_t First = Scenes.size() - std::min(Drawn, Scenes.size());
  for (std::size_t K = First; K < Scenes.size(); ++K) {
    Picture.LastHalfWidth = -1;  // whole, as after a change of window
    Renderer.Render(Scenes[K], P.World, P.Tables, Colours, Width, Height, Picture);
  }
  std::string Failure = WritePng(Arguments[1], {Picture.Width, Picture.Height, nullptr, &Colours,
                                                PixelFormat::Argb, Picture.Pixels.data()});
  if (Failure.empty())
    Failure = WritePng(std::string(Arguments[1]) + ".exact.png", ScreenWidth, ScreenHeight,
                       Exact.data(), &Colours);
  if (!Failure.empty()) {
    std::fprintf(stderr, "flyover_enhanced_picture: %s\n", Failure.c_str());
    return 1;
  }
  return 0;
}
