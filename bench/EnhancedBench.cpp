// The enhanced picture at the sizes screens have, on 1 to 8 threads, over
// the scenes of the benchmark flight.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "enhanced/EnhancedRenderer.h"
#include "host/headless/HeadlessMachine.h"
#include "shell/Startup.h"

namespace {

// Keeps the scene of every presented frame, quietly.
class SceneMachine : public HeadlessMachine {
 public:
  using HeadlessMachine::HeadlessMachine;
  int WriteStandardOutput(const char*, std::size_t) override { return 0; }
  void FramePresented(const PresentedFrame& Frame) override {
    HeadlessMachine::FramePresented(Frame);
    Scenes.push_back(SceneOf(*Flown));
  }
  const Program* Flown = nullptr;
  std::vector<SceneState> Scenes;
};

struct RecordedScenes {
  RecordedScenes() : Machine({}, Options()), P(Machine) {
    Machine.Flown = &P;
    RunProgram(P);
    // Every picture draws the whole frame, as after a change of window.
    for (SceneState& S : Machine.Scenes) S.HalfWidth = ScreenWidth / 2;
  }
  static HeadlessOptions Options() {
    std::ifstream File(FLYOVER_BENCH_FLIGHT);
    std::ostringstream Text;
    Text << File.rdbuf();
    HeadlessOptions O;
    FlightScript Script;
    ScriptError Error;
    if (!File || !ParseFlightScript(Text.str(), Script, Error)) {
      std::fprintf(stderr, "flyover_bench: cannot read the flight %s\n", FLYOVER_BENCH_FLIGHT);
      std::exit(1);
    }
    O.Script = Script;
    return O;
  }
  SceneMachine Machine;
  Program P;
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
    const SceneState& S = R.Machine.Scenes[K++ % R.Machine.Scenes.size()];
    Renderer.Render(S, R.P.World, R.P.Tables, Width, Height, Frame);
    benchmark::DoNotOptimize(Frame.Pixels.data());
    benchmark::ClobberMemory();
  }
  State.SetItemsProcessed(State.iterations());
  State.SetBytesProcessed(State.iterations() * Width * Height);
}

void Sizes(benchmark::internal::Benchmark* B) {
  for (auto [W, H] : {std::pair{640, 400}, {1280, 800}, {1920, 1080}, {3840, 2160}})
    for (int Threads : {1, 2, 4, 8}) B->Args({W, H, Threads});
}
BENCHMARK(EnhancedFrames)
    ->Apply(Sizes)
    ->ArgNames({"w", "h", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
