// Writes one enhanced picture as a PNG, for looking at it:
//   flyover_enhanced_picture OUT.png WIDTH HEIGHT [FRAMES [FLIGHT]]
// flies FLIGHT (default the benchmark flight) headless for FRAMES frames
// (default 200) and draws the scene of the last one; the exact frame of the
// same tick goes beside it, as OUT.png.exact.png.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "enhanced/EnhancedRenderer.h"
#include "host/capture/PngFile.h"
#include "host/headless/HeadlessMachine.h"
#include "shell/Startup.h"

namespace {

// Keeps the scene of every presented frame.
class SceneMachine : public HeadlessMachine {
 public:
  using HeadlessMachine::HeadlessMachine;
  int WriteStandardOutput(const char*, std::size_t) override { return 0; }
  void FramePresented(const PresentedFrame& Frame) override {
    HeadlessMachine::FramePresented(Frame);
    Scene = SceneOf(*Flown);
    Exact.assign(Frame.FrameBuffer, Frame.FrameBuffer + ScreenBytes);
  }
  std::vector<U8> Exact;
  const Program* Flown = nullptr;
  SceneState Scene;
};

}  // namespace

int main(int Count, char** Arguments) {
  if (Count < 4) {
    std::fprintf(stderr,
                 "usage: flyover_enhanced_picture OUT.png WIDTH HEIGHT [FRAMES [FLIGHT]]\n");
    return 2;
  }
  const int Width = std::atoi(Arguments[2]);
  const int Height = std::atoi(Arguments[3]);
  const auto Frames = static_cast<U32>(Count > 4 ? std::atoi(Arguments[4]) : 200);
  const std::string Flight = Count > 5 ? Arguments[5] : FLYOVER_BENCH_FLIGHT;
  std::ifstream File(Flight);
  std::ostringstream Text;
  Text << File.rdbuf();
  HeadlessOptions Options;
  FlightScript Script;
  ScriptError Error;
  if (!ParseFlightScript(Text.str(), Script, Error)) {
    std::fprintf(stderr, "flyover_enhanced_picture: %s:%d: %s\n", FLYOVER_BENCH_FLIGHT, Error.Line,
                 Error.Message.c_str());
    return 1;
  }
  Options.Script = Script;
  MachineOptions Limit;
  Limit.FrameLimit = Frames;
  SceneMachine Machine(Limit, std::move(Options));
  Program P(Machine);
  Machine.Flown = &P;
  RunProgram(P);
  EnhancedRenderer Renderer;
  EnhancedFrame Picture;
  Renderer.Render(Machine.Scene, P.World, P.Tables, Width, Height, Picture);
  std::string Failure = WritePng(Arguments[1], Picture.Width, Picture.Height, Picture.Pixels.data(),
                                 &Machine.Palette());
  if (Failure.empty())
    Failure = WritePng(std::string(Arguments[1]) + ".exact.png", ScreenWidth, ScreenHeight,
                       Machine.Exact.data(), &Machine.Palette());
  if (!Failure.empty()) {
    std::fprintf(stderr, "flyover_enhanced_picture: %s\n", Failure.c_str());
    return 1;
  }
  return 0;
}
