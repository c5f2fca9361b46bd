// Two recordings of a flight, for looking at what smooth motion changes:
//   flyover_smooth_gif TICKS.gif SMOOTH.gif [FRAMES [FLIGHT]]
// flies FLIGHT (default the benchmark flight, whose turns show it best)
// headless for FRAMES frames (default 200) at 25 ticks a second on a
// simulated clock, and records the enhanced picture at 320 x 200, each
// picture timed as shown: TICKS.gif one picture a tick, as the hosts show
// it without --smooth; SMOOTH.gif the pictures a 50 Hz display gets with
// it, two a tick, blended between the last two ticks. (A GIF times its
// pictures in hundredths, and browsers slow down those under two, so
// 50 Hz is the fastest display it shows faithfully.)
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "BenchFlight.h"
#include "QuietMachine.h"
#include "enhanced/EnhancedRenderer.h"
#include "enhanced/SceneBlend.h"
#include "host/capture/GifRecorder.h"
#include "host/capture/PaletteDither.h"
#include "host/common/SmoothSchedule.h"
#include "shell/Startup.h"

namespace {

constexpr int Fps = 25, Hz = 50;
constexpr I64 Second = 1'000'000'000;

class RecordingMachine : public QuietMachine {
 public:
  RecordingMachine(const MachineOptions& Machine, HeadlessOptions Options, GifRecorder& Ticks,
                   GifRecorder& Smooth)
      : QuietMachine(Machine, std::move(Options)), Ticks(Ticks), Smooth(Smooth) {}

  void FramePresented(const PresentedFrame& Frame) override {
    QuietMachine::FramePresented(Frame);
    Previous = Latest;
    Latest = SceneOf(*Flown);
    if (Frame.Number == 1) {
      Previous = Latest;
      Schedule.Next(0, 0, true);  // the first tick, due at once
    }
    Renderer.Render(Latest, Flown->World, Flown->Tables, Palette(), ScreenWidth, ScreenHeight,
                    TickPicture);
    Ticks.AddFrame(ScreenWidth, ScreenHeight, Indices(TickPicture), Palette(),
                   (Frame.Number - 1.0) / Fps);
    // The display's refreshes until the next tick is due.
    for (;;) {
      const I64 Refresh = Refreshes * Second / Hz;
      const SmoothSchedule::Step Step = Schedule.Next(Now, Refresh, true);
      if (Step.Tick) return;
      if (!Step.Draw) {
        Now = Step.Until;
        continue;
      }
      Renderer.Render(BlendScenes(Previous, Latest, Step.Weight), Flown->World, Flown->Tables,
                      Palette(), ScreenWidth, ScreenHeight, SmoothPicture);
      Smooth.AddFrame(ScreenWidth, ScreenHeight, Indices(SmoothPicture), Palette(),
                      static_cast<double>(Refresh) / Second);
      Now = Refresh;
      ++Refreshes;
    }
  }

  const Program* Flown = nullptr;

 private:
  // The picture in the palette, as a recording of it holds it.
  const U8* Indices(const EnhancedFrame& Shown) {
    Dither.Indices(
        {Shown.Width, Shown.Height, nullptr, &Palette(), PixelFormat::Argb, Shown.Pixels.data()},
        Recorded);
    return Recorded.data();
  }

  GifRecorder &Ticks, &Smooth;
  SmoothSchedule Schedule{Fps, 0};
  I64 Now = 0, Refreshes = 0;
  SceneState Previous, Latest;
  EnhancedRenderer Renderer;
  EnhancedFrame TickPicture, SmoothPicture;
  PaletteDither Dither;
  std::vector<U8> Recorded;
};

}  // namespace

int main(int Count, char** Arguments) {
  if (Count < 3) {
    std::fprintf(stderr, "usage: flyover_smooth_gif TICKS.gif SMOOTH.gif [FRAMES [FLIGHT]]\n");
    return 2;
  }
  const auto Frames = static_cast<U32>(Count > 3 ? std::atoi(Arguments[3]) : 200);
  const std::string Flight = Count > 4 ? Arguments[4] : FLYOVER_BENCH_FLIGHT;
  HeadlessOptions Options = FlightOptions(Flight, "flyover_smooth_gif");
  std::string Failure;
  std::unique_ptr<GifRecorder> Ticks = GifRecorder::Open(Arguments[1], Failure);
  std::unique_ptr<GifRecorder> Smooth;
  if (Ticks) Smooth = GifRecorder::Open(Arguments[2], Failure);
  if (!Smooth) {
    std::fprintf(stderr, "flyover_smooth_gif: %s\n", Failure.c_str());
    return 1;
  }
  MachineOptions Limit;
  Limit.FrameLimit = Frames;
  RecordingMachine Machine(Limit, std::move(Options), *Ticks, *Smooth);
  Program P(Machine);
  Machine.Flown = &P;
  RunProgram(P);
  Failure = Ticks->Close();
  if (Failure.empty()) Failure = Smooth->Close();
  if (!Failure.empty()) {
    std::fprintf(stderr, "flyover_smooth_gif: %s\n", Failure.c_str());
    return 1;
  }
  return 0;
}
