// Timings of a frame and of its layers over the frames of a fixed flight,
// of world building, and of whole headless runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "BenchFlight.h"
#include "QuietMachine.h"
#include "render/Frame.h"
#include "render/Overlays.h"
#include "render/Present.h"
#include "render/RenderPath.h"
#include "render/Sampling.h"
#include "render/Sky.h"
#include "render/Slice.h"
#include "shell/Startup.h"

namespace {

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
  RecordedFlight() : Machine({}, FlightOptions(FLYOVER_BENCH_FLIGHT, "flyover_bench")), P(Machine) {
    StartUp(P);
    const FlightState& F = P.Flight;
    // The frame loop's own iterations, each frame's state taken just before
    // it is drawn (the frame's turn applied); a frame the script ends
    // before drawing is not kept.
    bool Flying = true;
    while (Flying) {
      const FrameState Next{F.PosX,
                            F.PosY,
                            Add16(F.Heading, F.TurnRate),
                            P.Render.CameraAltitude,
                            P.Render.BallAltitude,
                            P.Render.BallPhase};
      const U32 Presented = Machine.Presented;
      if (ExitCodeOf([&] { Flying = RunFrame(P); })) Flying = false;
      if (Machine.Presented != Presented) States.push_back(Next);
    }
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

// The memory traffic of one frame: the texels the sky reads, and the cells
// whose height and colour the slices read (four neighbours per column).
struct FrameTraffic {
  std::vector<U16> Texels;
  std::vector<U16> Cells;
};

FrameTraffic TrafficOf(const Program& P, const FrameState& S) {
  FrameTraffic T;
  const SkyView Sky = SkyViewOf(P, S.PosX, S.PosY, S.Heading);
  for (std::size_t R = 0; R < SkyRows; ++R) {
    SkyRow Row = SkyRowOf(Sky, P.Tables.SkyDistance[R]);
    for (int K = 0; K < Sky.W; ++K, Row.U += Row.DU, Row.V += Row.DV)
      T.Texels.push_back(static_cast<U16>(((Row.U >> 24) << 8) | (Row.V >> 24)));
  }
  const int Columns = P.View.LowDetail ? 80 : 160;
  for (int N = 50; N >= 2; --N) {
    const SliceEnds E = SliceEndsAt(P.Tables, S.PosX, S.PosY, S.Heading, N);
    const I32 StepX = Sub32(E.RX, E.LX) / Columns, StepY = Sub32(E.RY, E.LY) / Columns;
    I32 X = Add32(E.LX, StepX / 2), Y = Add32(E.LY, StepY / 2);
    for (int I = 0; I < Columns; ++I, X = Add32(X, StepX), Y = Add32(Y, StepY)) {
      T.Cells.push_back(CellIndex(X, Y));
    }
  }
  return T;
}

// Keeps a loaded byte without doing anything with it.
inline void Keep(U8 Byte) { asm volatile("" : : "r"(Byte)); }

// The floor of a frame's time: its map reads and its 64,000 bytes of
// stores, without any arithmetic.
void ReplayTraffic(const Program& P, const FrameTraffic& T) {
  const U8* Heights = P.World.HeightMap;
  const U8* Colours = P.World.ColourMap;
  for (U16 Texel : T.Texels) Keep(Heights[Texel]);
  for (U16 Cell : T.Cells)
    for (U16 Offset : {U16{65535}, U16{1}, U16{65280}, U16{256}}) {
      Keep(Heights[AddU16(Cell, Offset)]);
      Keep(Colours[AddU16(Cell, Offset)]);
    }
  std::memset(P.View.FrameBuffer, 0, ScreenBytes);
}

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> Values) {
  std::nth_element(Values.begin(), Values.begin() + Values.size() / 2, Values.end());
  return Values[Values.size() / 2];
}

// A whole frame and the replay of its memory traffic, one after the other
// over every sixth frame of the flight: the frame's time (the reported
// time, a median) against the floor's.
void FrameToFloor(benchmark::State& State, RenderPath Path, bool LowDetail) {
  RecordedFlight& R = Flight();
  R.P.View.LowDetail = LowDetail;
  std::vector<FrameTraffic> Traffic;
  for (std::size_t K = 0; K < R.States.size(); K += 6)
    Traffic.push_back(TrafficOf(R.P, R.States[K]));
  std::vector<double> Frames, Floors;
  std::size_t K = 0;
  for (auto _ : State) {
    const FrameState& S = R.Restore(6 * (K % Traffic.size()));
    const auto Start = Clock::now();
    RenderFrameWith(KernelsOf(Path), R.P, S.PosX, S.PosY, S.Heading);
    benchmark::ClobberMemory();
    const auto Drawn = Clock::now();
    ReplayTraffic(R.P, Traffic[K % Traffic.size()]);
    benchmark::ClobberMemory();
    const auto Replayed = Clock::now();
    const double Frame = std::chrono::duration<double>(Drawn - Start).count();
    Frames.push_back(Frame);
    Floors.push_back(std::chrono::duration<double>(Replayed - Drawn).count());
    State.SetIterationTime(Frame);
    ++K;
  }
  State.counters["floor_us"] = Median(Floors) * 1e6;
  State.counters["frame_us"] = Median(Frames) * 1e6;
  State.counters["to_floor"] = Median(Frames) / Median(Floors);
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
      benchmark::RegisterBenchmark(("FrameToFloor" + Suffix).c_str(), [=](benchmark::State& St) {
        FrameToFloor(St, Path, Low);
      })->UseManualTime();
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
    QuietMachine Machine({.FrameLimit = Frames}, {});
    Program P(Machine);
    RunProgram(P);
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
