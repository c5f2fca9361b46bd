// Smooth motion: scenes blended between two ticks, and the schedule of
// ticks and pictures against a simulated clock and display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "TestFlights.h"
#include "enhanced/EnhancedRenderer.h"
#include "enhanced/SceneBlend.h"
#include "host/capture/CaptureSink.h"
#include "host/common/SmoothSchedule.h"
#include "host/headless/HeadlessMachine.h"
#include "shell/Startup.h"

static_assert(SmoothSchedule::WeightOne == BlendOne, "the schedule's weights are the blend's");

namespace {

constexpr I64 Second = 1'000'000'000;
constexpr U32 Half = BlendOne / 2;

// The scene of every tick of a flight, its world kept for drawing.
class SceneMachine : public HeadlessMachine {
 public:
  explicit SceneMachine(HeadlessOptions O) : HeadlessMachine({}, std::move(O)) {}
  int WriteStandardOutput(const char*, std::size_t) override { return 0; }
  void FramePresented(const PresentedFrame& Frame) override {
    HeadlessMachine::FramePresented(Frame);
    Scenes.push_back(SceneOf(*Flown));
  }
  const Program* Flown = nullptr;
  std::vector<SceneState> Scenes;
};

// In any palette: the pictures are compared with each other.
std::vector<U32> Draw(EnhancedRenderer& R, const Program& P, const SceneState& S) {
  EnhancedFrame Frame;
  R.Render(S, P.World, P.Tables, DefaultPalette(), 640, 400, Frame);
  return Frame.Pixels;
}

TEST(SceneBlend, AtTheEndsDrawsThePicturesOfTheTwoTicks) {
  SceneMachine Machine(ReferenceFlight("n1-chaos"));
  Program P(Machine);
  Machine.Flown = &P;
  RunProgram(P);
  const auto& S = Machine.Scenes;
  ASSERT_GT(S.size(), 1000u);
  // Pairs of ticks that turn, move, switch the detail and change the window.
  std::vector<std::size_t> Pairs;
  for (std::size_t K = 1; K < S.size() && Pairs.size() < 6; ++K) {
    const bool Turned = S[K].Heading != S[K - 1].Heading;
    const bool Switched =
        S[K].LowDetail != S[K - 1].LowDetail || S[K].HalfWidth != S[K - 1].HalfWidth;
    if ((Pairs.size() < 3 && Turned) || (Pairs.size() >= 3 && Switched)) Pairs.push_back(K);
  }
  ASSERT_EQ(Pairs.size(), 6u);
  EnhancedRenderer R(2);
  for (std::size_t K : Pairs) {
    EXPECT_EQ(Draw(R, P, BlendScenes(S[K - 1], S[K], 0)), Draw(R, P, S[K - 1])) << K;
    EXPECT_EQ(Draw(R, P, BlendScenes(S[K - 1], S[K], BlendOne)), Draw(R, P, S[K])) << K;
  }
}

TEST(SceneBlend, HalfwayLiesHalfwayTheShortWay) {
  const I32 Unit = 65536;
  struct Case {
    const char* What;
    SceneState From, To;
    I32 X, Y;
    I16 Heading, Camera, Ball;
  };
  const auto At = [](I32 X, I32 Y, I16 Heading, I16 Camera = -150, I16 Ball = -300) {
    return SceneState{X, Y, Heading, Camera, Ball, 160, false};
  };
  // The mouse's largest step: 32767 mickeys, 3276.7 units along the heading
  // (an odd number of 65536ths, whose half rounds upward).
  const I32 Jump = 32767 * Unit / 10;
  const Case Cases[] = {
      {"plain", At(0, 0, 64), At(3 * Unit, -Unit, 70), Unit * 3 / 2, -Unit / 2, 67, -150, -300},
      {"across the 32-bit wrap", At(0x7FFF8000, -0x7FFF8000, 0),
       At(Add32(0x7FFF8000, 2 * Unit), Sub32(-0x7FFF8000, 2 * Unit), 0), Add32(0x7FFF8000, Unit),
       Sub32(-0x7FFF8000, Unit), 0, -150, -300},
      {"across heading 0", At(0, 0, -6), At(0, 0, 4), 0, 0, -1, -150, -300},
      {"across a whole turn", At(0, 0, 2046), At(0, 0, 2), 0, 0, 2048, -150, -300},
      {"across the 16-bit wrap", At(0, 0, 32766), At(0, 0, -32766), 0, 0, -32768, -150, -300},
      {"a mouse jump forward across the wrap", At(0x7F000000, 5, 512),
       At(Add32(0x7F000000, Jump), 5, 512), Add32(0x7F000000, (Jump + 1) / 2), 5, 512, -150, -300},
      {"a mouse turn of 1500 units turns back 548", At(0, 0, 100), At(0, 0, 1600), 0, 0, -174, -150,
       -300},
      {"a mouse turn of 3000 units turns on 952", At(0, 0, 0), At(0, 0, 3000), 0, 0, 476, -150,
       -300},
      {"altitudes in a line, halves upward", At(0, 0, 0, -1000, -840), At(0, 0, 0, -788, -717), 0,
       0, 0, -894, -778},
      {"an odd step", At(0, 0, 0, -153, 0), At(0, 0, 0, -150, -3), 0, 0, 0, -151, -1},
  };
  for (const Case& C : Cases) {
    const SceneState S = BlendScenes(C.From, C.To, Half);
    EXPECT_EQ(S.PosX, C.X) << C.What;
    EXPECT_EQ(S.PosY, C.Y) << C.What;
    EXPECT_EQ(S.Heading, C.Heading) << C.What;
    EXPECT_EQ(S.CameraAltitude, C.Camera) << C.What;
    EXPECT_EQ(S.BallAltitude, C.Ball) << C.What;
    // Just short of the later tick, the same angle as its heading or one
    // unit short of it.
    const SceneState End = BlendScenes(C.From, C.To, BlendOne - 1);
    EXPECT_LE((C.To.Heading - End.Heading) & 2047, 1) << C.What;
  }
}

TEST(SceneBlend, WindowAndDetailAreTheLaterTicksOnceTheBlendLeavesTheEarlier) {
  const SceneState From{0, 0, 0, -150, -300, 100, false};
  const SceneState To{Add32(0, 65536), 0, 8, -150, -300, 101, true};
  const SceneState Start = BlendScenes(From, To, 0);
  EXPECT_EQ(Start.HalfWidth, 100);
  EXPECT_FALSE(Start.LowDetail);
  const SceneState Next = BlendScenes(From, To, 1);
  EXPECT_EQ(Next.HalfWidth, 101);
  EXPECT_TRUE(Next.LowDetail);
  EXPECT_EQ(Next.PosX, 1) << "one 65536th of a unit, rounded";
}

// How many of the moments K × Second / Rate (K = 0, 1, ...) lie before End.
I64 MomentsBefore(I64 End, I64 Rate) {
  I64 K = 0;
  while (K * Second / Rate < End) ++K;
  return K;
}

// A host on a simulated clock with a display of Hz refreshes a second and
// vsync: a picture takes DrawTime to draw, and its present returns at the
// first refresh after it is drawn. Ticks take no time.
struct Simulated {
  int Hz = 144;
  I64 DrawTime = 0;
  std::function<bool(I64)> Shown = [](I64) { return true; };
  std::function<void(U32)> Draw = [](U32) {};

  U32 Ticks = 0, Draws = 0;
  I64 MostLate = 0;                       // how long after its deadline a tick ran, at most
  std::vector<std::vector<U32>> Weights;  // of the pictures after each tick

  // Waits and draws until the next tick is due and counts it; false when
  // End comes first.
  bool UntilTick(I64 End) {
    for (;;) {
      while (RefreshAt(J) < Now) ++J;
      const I64 Due = Schedule.TickDue();
      // A tick due by End runs even when a picture kept the host past it.
      if (Now >= End && Due >= End) return false;
      const SmoothSchedule::Step Step = Schedule.Next(Now, RefreshAt(J), Shown(Now));
      if (Step.Tick) {
        MostLate = std::max(MostLate, Now - Due);
        ++Ticks;
        Weights.emplace_back();
        return true;
      }
      if ((Step.Draw ? RefreshAt(J) : Step.Until) >= End) return false;
      if (!Step.Draw) {
        Now = Step.Until;
        continue;
      }
      ++Draws;
      Weights.back().push_back(Step.Weight);
      Draw(Step.Weight);
      const I64 Drawn = Now + DrawTime;
      while (RefreshAt(J) < Drawn) ++J;
      Now = RefreshAt(J++);
    }
  }
  void Run(I64 End) {
    while (UntilTick(End)) {
    }
  }

 private:
  I64 RefreshAt(I64 K) const { return K * Second / Hz; }
  SmoothSchedule Schedule{70, 0};
  I64 Now = 0, J = 0;
};

TEST(SmoothSchedule, TicksAtTheirRateAndAPictureAtEveryRefresh) {
  for (int Hz : {144, 60, 240, 70}) {
    Simulated S;
    S.Hz = Hz;
    S.Run(10 * Second);
    EXPECT_EQ(S.Ticks, 700u) << Hz;
    EXPECT_EQ(S.Draws, MomentsBefore(10 * Second, Hz)) << Hz;
    EXPECT_EQ(S.MostLate, 0) << Hz << ": a tick waited for a picture";
    // Within a tick the weights rise and stay short of the next tick.
    for (const auto& W : S.Weights) {
      for (std::size_t K = 1; K < W.size(); ++K) EXPECT_LT(W[K - 1], W[K]) << Hz;
      for (U32 Weight : W) EXPECT_LT(Weight, BlendOne) << Hz;
    }
  }
  // 144 Hz: two pictures between ticks or three; 60 Hz: one or none.
  Simulated Fast, Slow;
  Slow.Hz = 60;
  Fast.Run(10 * Second);
  Slow.Run(10 * Second);
  EXPECT_EQ(Fast.Draws, 1440u);
  EXPECT_EQ(Slow.Draws, 600u);
  for (const auto& W : Fast.Weights) EXPECT_TRUE(W.size() == 2 || W.size() == 3) << W.size();
  for (const auto& W : Slow.Weights) EXPECT_LE(W.size(), 1u);
}

TEST(SmoothSchedule, AMachineThatCannotKeepUpDropsPicturesNotTicks) {
  // Each picture takes one and a half refreshes: it is shown at every other
  // refresh at best, and a tick due while one is drawn runs right after it.
  // A picture costing more than the schedule's stall (two ticks and more)
  // is no stall: the ticks it held back run after it.
  for (const I64 DrawTime :
       {3 * Second / (2 * 144), 5 * Second / (2 * 70), 4 * Second / 70, Second / 7}) {
    Simulated S;
    S.DrawTime = DrawTime;
    S.Run(10 * Second);
    EXPECT_EQ(S.Ticks, 700u) << DrawTime;
    EXPECT_LE(S.Draws, 10 * Second / DrawTime + 1) << DrawTime;
    EXPECT_LE(S.MostLate, S.DrawTime) << DrawTime;
  }
}

TEST(SmoothSchedule, AHiddenWindowDrawsNothingAndTicksOn) {
  Simulated S;
  S.Shown = [](I64 Now) { return Now < 2 * Second || Now >= 5 * Second; };
  S.Run(10 * Second);
  EXPECT_EQ(S.Ticks, 700u);
  EXPECT_EQ(S.Draws, 1440u - (MomentsBefore(5 * Second, 144) - MomentsBefore(2 * Second, 144)));
}

TEST(SmoothSchedule, AfterAStallTheTicksStartAgainFromNow) {
  SmoothSchedule Schedule(70, 0);
  EXPECT_TRUE(Schedule.Next(0, 0, true).Tick);
  // A pause of a second: one tick runs then, the next a period later.
  EXPECT_TRUE(Schedule.Next(Second, Second, true).Tick);
  EXPECT_FALSE(Schedule.Next(Second, Second, true).Tick);
  EXPECT_EQ(Schedule.TickDue(), Second + Second / 70);
  EXPECT_EQ(Schedule.Ticks(), 2u);
}

// The loop between two ticks that the window and the page run, on a host
// whose clock moves only while it waits or draws: 50 ticks a second (one
// each 20 ms), a refresh every 5 ms, the tick of time 0 just run.
struct ScriptedHost : SmoothHost {
  static constexpr I64 Ms = 1'000'000;
  I64 Clock = 0;
  I64 DrawTime = Ms;
  bool Visible = true;
  std::vector<std::pair<I64, U32>> Drawn;  // when, and how far between

  Moment Look() override {
    const I64 Period = 5 * Ms;
    return {Clock, (Clock + Period - 1) / Period * Period, Visible};
  }
  void WaitUntil(I64 When) override {
    EXPECT_GE(When, Clock) << "a wait into the past";
    Clock = std::max(Clock, When);
  }
  void DrawBetween(U32 Weight) override {
    Drawn.emplace_back(Clock, Weight);
    Clock += DrawTime;
  }
};

TEST(SmoothSchedule, BetweenTicksAPictureAtEachRefreshThenTheTickWhenDue) {
  constexpr I64 Ms = ScriptedHost::Ms;
  constexpr U32 Quarter = BlendOne / 4;
  struct Case {
    const char* Name;
    I64 Start, DrawTime;
    bool Visible;
    std::vector<std::pair<I64, U32>> Drawn;
    I64 TickAt;
  };
  const Case Cases[] = {
      {"every refresh",
       0,
       Ms,
       true,
       {{0, 0}, {5 * Ms, Quarter}, {10 * Ms, 2 * Quarter}, {15 * Ms, 3 * Quarter}},
       20 * Ms},
      // A picture that takes 7 ms leaves out the refreshes it overran.
      {"slow pictures", 0, 7 * Ms, true, {{0, 0}, {10 * Ms, 2 * Quarter}}, 20 * Ms},
      {"hidden", 0, Ms, false, {}, 20 * Ms},
      // Already past the tick: it runs at once, nothing drawn.
      {"late", 25 * Ms, Ms, true, {}, 25 * Ms},
  };
  for (const Case& C : Cases) {
    SmoothSchedule Schedule(50, 0);
    ASSERT_TRUE(Schedule.Next(0, 0, true).Tick);
    ScriptedHost Host;
    Host.Clock = C.Start;
    Host.DrawTime = C.DrawTime;
    Host.Visible = C.Visible;
    DrawUntilTick(Schedule, Host);
    EXPECT_EQ(Host.Drawn, C.Drawn) << C.Name;
    EXPECT_EQ(Host.Clock, C.TickAt) << C.Name;
    EXPECT_EQ(Schedule.Ticks(), 2u) << C.Name << ": the tick returned for is counted as run";
  }
}

// A golden flight flown headless, its trace written frame by frame, with
// the schedule's pictures drawn between the frames on the simulated clock.
class SmoothFlight : public HeadlessMachine {
 public:
  SmoothFlight(HeadlessOptions O, int Hz) : HeadlessMachine({}, std::move(O)) {
    Host.Hz = Hz;
    Host.Draw = [this](U32 Weight) {
      Renderer.Render(BlendScenes(Previous, Latest, Weight), Flown->World, Flown->Tables, Palette(),
                      320, 200, Picture);
    };
  }
  int WriteStandardOutput(const char*, std::size_t) override { return 0; }
  void FramePresented(const PresentedFrame& Frame) override {
    HeadlessMachine::FramePresented(Frame);
    Previous = Latest;
    Latest = SceneOf(*Flown);
    // The first frame is the first tick, due at once.
    if (Frame.Number == 1) {
      Previous = Latest;
      ASSERT_TRUE(Host.UntilTick(Forever));
    }
    // Pictures until the next tick is due, which the frame loop runs next.
    ASSERT_TRUE(Host.UntilTick(Forever));
  }

  static constexpr I64 Forever = I64{1} << 62;
  const Program* Flown = nullptr;
  Simulated Host;
  SceneState Previous, Latest;
  EnhancedRenderer Renderer{1};
  EnhancedFrame Picture;
};

TEST(SmoothSchedule, AFlightDrawnSmoothlyLeavesItsTraceAsItIs) {
  for (auto [Name, Hz] : {std::pair{"n1-chaos", 144}, std::pair{"n7-low", 60}}) {
    std::FILE* Trace = std::tmpfile();
    SmoothFlight Machine(ReferenceFlight(Name), Hz);
    CaptureSink Capture({.Trace = Trace}, Machine);
    Machine.AddFrameObserver(Capture);
    Program P(Machine);
    Machine.Flown = &P;
    EXPECT_EQ(Machine.Finish(RunProgram(P)), 0) << Name;
    const std::string Text = TakeFile(Trace);
    EXPECT_EQ(Text, ReadFile(std::string(FLYOVER_FIXTURES "/golden/") + Name + ".trace")) << Name;
    // A tick for every frame, and the one that the end of the flight left
    // unrun; a picture at every refresh before that one was due.
    const auto Frames = static_cast<U32>(std::count(Text.begin(), Text.end(), '\n'));
    EXPECT_EQ(Machine.Host.Ticks, Frames + 1) << Name;
    EXPECT_EQ(Machine.Host.Draws, MomentsBefore(I64{Frames} * Second / 70, Hz)) << Name;
    EXPECT_EQ(Machine.Host.MostLate, 0) << Name;
  }
}

}  // namespace
