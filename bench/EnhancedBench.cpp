// The enhanced picture at the sizes screens have, on 1 to 8 threads, over
// the scenes of the benchmark flight.
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchFlight.h"
#include "QuietMachine.h"
#include "enhanced/EnhancedRenderer.h"
#include "shell/Startup.h"

namespace {

struct RecordedScenes {
  RecordedScenes() : Machine({}, FlightOptions(FLYOVER_BENCH_FLIGHT, "flyover_bench")), P(Machine) {
    Machine.OnFrame = [this](const PresentedFrame&) { Scenes.push_back(SceneOf(P)); };
    RunProgram(P);
    // Every picture draws the whole frame, as after a change of window.
    for (SceneState& S : Scenes) S.HalfWidth = ScreenWidth / 2;
  }
  QuietMachine Machine;
  Program P;
  std::vector<SceneState> Scenes;
};

RecordedScenes& Recorded() {
  static RecordedScenes Scenes;
  return Scenes;
}

// Items are frames, bytes are output pixels.
void EnhancedFrames(benchmark::State& State) {
  RecordedScenes& R = Recorded();
  const auto Width = static_cast<int>(State.range(0));
  const auto Height = static_cast<int>(State.range(1));
  EnhancedRenderer Renderer(static_cast<int>(State.range(2)));
  EnhancedFrame Frame;
  std::size_t K = 0;
  for (auto _ : State) {
    const SceneState& S = R.Scenes[K++ % R.Scenes.size()];
    Renderer.Render(S, R.P.World, R.P.Tables, R.Machine.Palette(), Width, Height, Frame);
    benchmark::DoNotOptimize(Frame.Pixels.data());
    benchmark::ClobberMemory();
  }
  State.SetItemsProcessed(State.iterations());
  State.SetBytesProcessed(State.iterations() * Width * Height);
}

void Sizes(benchmark::internal::Benchmark* B) {
  // The smallest picture: what a frame costs whatever its size.
  for (int Threads : {1, 8}) B->Args({320, 200, Threads});
  for (auto [W, H] : {std::pair{640, 400}, {1280, 800}, {1920, 1080}, {3840, 2160}})
    for (int Threads : {1, 2, 4, 8}) B->Args({W, H, Threads});
  // The largest screens, for the cost a pixel at the far end.
  for (int Threads : {1, 8}) B->Args({7680, 4320, Threads});
}
BENCHMARK(EnhancedFrames)
    ->Apply(Sizes)
    ->ArgNames({"w", "h", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
