// Timings of a frame and of its layers over the frames of a fixed flight,
// of world building, and of whole headless runs.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "platform/headless/HeadlessMachine.h"
#include "render/Frame.h"
#include "render/Overlays.h"
#include "render/RenderPath.h"
#include "render/Sky.h"
#include "render/Slice.h"
#include "shell/Display.h"
#include "shell/FlightControls.h"
#include "shell/Startup.h"

namespace {

// Headless, with the start-up's progress dots kept off the report.
class QuietMachine : public HeadlessMachine {
 public:
  using HeadlessMachine::HeadlessMachine;
  int WriteStandardOutput(const char*, std::size_t) override { return 0; }
};

FlightScript BenchFlight() {
  std::ifstream File(FLYOVER_BENCH_FLIGHT);
  if (!File) {
    std::fprintf(stderr, "flyover_bench: cannot read %s\n", FLYOVER_BENCH_FLIGHT);
    std::exit(1);
  }
  std::ostringstream Text;
  Text << File.rdbuf();
  FlightScript Script;
  ScriptError Error;
  if (!ParseFlightScript(Text.str(), Script, Error)) {
    std::fprintf(stderr, "%s:%d: %s\n", FLYOVER_BENCH_FLIGHT, Error.Line, Error.Message.c_str());
    std::exit(1);
  }
  return Script;
}

// What RenderFrame reads of a frame, as the flight left it just before.
struct FrameState {
  I32 PosX, PosY;
  I16 Heading;
  I16 CameraAltitude, BallAltitude;
  U16 BallPhase;
};

// A started program and the states of every frame of the bench flight, in
// order; the frames can then be drawn again and again.
struct RecordedFlight {
  RecordedFlight() : Machine({}, Options()), P(Machine) {
    StartUp(P);
    FlightState& F = P.Flight;
    try {
      while (true) {
        ++P.FrameNumber;
        P.Machine.BeginFrame(P.FrameNumber);
        F.Heading = Add16(F.Heading, F.TurnRate);
        States.push_back({F.PosX, F.PosY, F.Heading, P.Render.CameraAltitude, P.Render.BallAltitude,
                          P.Render.BallPhase});
        RenderFrame(P, F.PosX, F.PosY, F.Heading);
        MoveCamera(P);
        if (P.Controls.MousePresent != 0) ApplyMouse(P);
        DrainKeyboard(P);
      }
    } catch (const ProcessExit&) {
    }
  }
  static HeadlessOptions Options() {
    HeadlessOptions O;
    O.Script = BenchFlight();
    return O;
  }
  // Puts back the state before frame K and returns it.
  const FrameState& Restore(std::size_t K) {
    const FrameState& S = States[K % States.size()];
    P.Render.CameraAltitude = S.CameraAltitude;
    P.Render.BallAltitude = S.BallAltitude;
    P.Render.BallPhase = S.BallPhase;
    return S;
  }

  QuietMachine Machine;
  Program P;
  std::vector<FrameState> States;
};

RecordedFlight& Flight() {
  static RecordedFlight Recorded;
  return Recorded;
}

// Runs Body once per recorded frame, cycling through the flight.
template <typename Body>
void OverFlight(benchmark::State& State, bool LowDetail, Body Draw) {
  RecordedFlight& R = Flight();
  R.P.View.LowDetail = LowDetail;
  std::size_t K = 0;
  for (auto _ : State) {
    Draw(R.P, R.Restore(K++));
    benchmark::ClobberMemory();
  }
  State.SetItemsProcessed(State.iterations());
}

void Slices(RenderPath Path, Program& P, const FrameState& S) {
  ResetColumns(P.Render);
  for (int N = 50; N >= 2; --N) {
    const SliceEnds E = SliceEndsAt(P.Tables, S.PosX, S.PosY, S.Heading, N);
    KernelsOf(Path).DrawSlice(P, E.LX, E.LY, E.RX, E.RY, SliceDepthScale(N));
  }
}

void RegisterPathBenchmarks() {
  for (RenderPath Path : SupportedRenderPaths()) {
    for (bool Low : {false, true}) {
      std::string Suffix = "/";
      Suffix += RenderPathName(Path);
      Suffix += Low ? "/low" : "/high";
      benchmark::RegisterBenchmark(("RenderFrame" + Suffix).c_str(), [=](benchmark::State& St) {
        OverFlight(St, Low, [=](Program& P, const FrameState& S) {
          RenderFrameWith(KernelsOf(Path), P, S.PosX, S.PosY, S.Heading);
        });
      });
      benchmark::RegisterBenchmark(("Sky" + Suffix).c_str(), [=](benchmark::State& St) {
        OverFlight(St, Low, [=](Program& P, const FrameState& S) {
          KernelsOf(Path).DrawSky(P, S.PosX, S.PosY, S.Heading);
        });
      });
      benchmark::RegisterBenchmark(("Slices" + Suffix).c_str(), [=](benchmark::State& St) {
        OverFlight(St, Low, [=](Program& P, const FrameState& S) { Slices(Path, P, S); });
      });
    }
  }
}

void Haze(benchmark::State& State) {
  OverFlight(State, false, [](Program& P, const FrameState&) { FillHaze(P.View.FrameBuffer); });
}
BENCHMARK(Haze);

// The overlays of a frame: shadow stamp and restore, ball and caption.
void BallShadowCaption(benchmark::State& State) {
  OverFlight(State, false, [](Program& P, const FrameState& S) {
    const auto A = static_cast<std::size_t>(S.Heading & 2047);
    const I32 BallX = Add32(S.PosX, Mul32(P.Tables.CosTable[A], 20));
    const I32 BallY = Add32(S.PosY, Mul32(P.Tables.SinTable[A], 20));
    StampShadow(P, 1, BallX, BallY);
    DrawBall(P, BallX, BallY);
    RestoreShadow(P, 1, BallX, BallY);
    DrawCaption(P);
  });
}
BENCHMARK(BallShadowCaption);

// A presentation at full width, the window unchanged.
void Present(benchmark::State& State) {
  OverFlight(State, false, [](Program& P, const FrameState&) { PresentFrame(P); });
}
BENCHMARK(Present);

// Everything before the first frame: maps, tables, sprite, palette.
void WorldBuilding(benchmark::State& State) {
  for (auto _ : State) {
    QuietMachine Machine({}, {});
    Program P(Machine);
    StartUp(P);
    benchmark::DoNotOptimize(P.World.ColourMap[0]);
  }
}
BENCHMARK(WorldBuilding)->Unit(benchmark::kMicrosecond);

// The whole program headless and unpaced, start-up included; items are
// frames.
void HeadlessRun(benchmark::State& State) {
  const auto Frames = static_cast<U32>(State.range(0));
  for (auto _ : State) {
    HeadlessOptions O;
    O.FrameLimit = Frames;
    QuietMachine Machine({}, std::move(O));
    Program P(Machine);
    try {
      RunProgram(P);
    } catch (const ProcessExit&) {
    }
  }
  State.SetItemsProcessed(State.iterations() * Frames);
}
BENCHMARK(HeadlessRun)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int Count, char** Arguments) {
  RegisterPathBenchmarks();
  benchmark::Initialize(&Count, Arguments);
  if (benchmark::ReportUnrecognizedArguments(Count, Arguments)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
