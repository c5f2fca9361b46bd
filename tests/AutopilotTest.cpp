// The autopilot flying the program itself: its keys and mickeys go into the
// keyboard buffer and the mouse counters after every presented frame, as a
// host puts them there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>

#include "TestMachine.h"
#include "host/capture/TraceLine.h"
#include "platform/Autopilot.h"
#include "platform/KeyboardBuffer.h"
#include "shell/Startup.h"

namespace {

// What the program showed and did in one frame of a piloted flight.
struct FlownFrame {
  PresentedFrame Shown;
  I16 TurnRate = 0;  // as the frame was drawn
  I32 Speed = 0;
  bool LowDetail = false;
  PilotInput Sent;
  std::string Trace;  // the frame's trace line, in traced runs
};

class PilotMachine : public TestMachine {
 public:
  PilotMachine(U32 Seed, U32 Frames, bool Mouse)
      : TestMachine({.MouseInstalled = Mouse}), Pilot(Seed, Mouse), Frames(Frames) {}

  void FramePresented(const PresentedFrame& Frame) override {
    TestMachine::FramePresented(Frame);
    PilotInput In;
    if (Frame.Number > PersonFrames) {
      In = Pilot.Next(Frame);
    } else {
      // The person types: what the buffer holds in a frame, the rest after.
      while (!Person.empty() && Keys().Put(Person.front())) Person.erase(Person.begin());
    }
    for (U16 Key : In.Keys) EXPECT_TRUE(Keys().Put(Key)) << "frame " << Frame.Number;
    AddMouseMotion(In.MouseDX, In.MouseDY);
    Flown.push_back({Frame, Flight->Flight.TurnRate, Flight->Flight.Speed, Flight->View.LowDetail,
                     In, Traced ? TraceLine(Frame) : ""});
    if (Frame.Number == Frames) ExitProcess(0);
  }

  Autopilot Pilot;
  U32 Frames;
  std::vector<U16> Person;  // typed over the first PersonFrames frames
  U32 PersonFrames = 0;
  bool Traced = false;
  const Program* Flight = nullptr;
  std::vector<FlownFrame> Flown;
};

struct PilotedRun {
  std::vector<FlownFrame> Frames;
  I16 LastKey = 0;
};

PilotedRun FlyPiloted(U32 Seed, U32 Frames, bool Mouse = true, std::vector<U16> Person = {},
                      U32 PersonFrames = 0, bool Traced = false) {
  PilotMachine Machine(Seed, Frames, Mouse);
  Machine.Traced = Traced;
  Machine.Person = std::move(Person);
  Machine.PersonFrames = PersonFrames;
  Program P(Machine);
  Machine.Flight = &P;
  try {
    RunProgram(P);
  } catch (const ProcessExit&) {
  }
  return {std::move(Machine.Flown), P.Controls.LastKey};
}

// What a trace shows of a run, and what the pilot sent in it.
struct Flight {
  std::vector<std::string> Trace;
  std::vector<PilotInput> Inputs;
};

Flight Recorded(const PilotedRun& Run) {
  Flight Result;
  for (const FlownFrame& F : Run.Frames) {
    Result.Trace.push_back(F.Trace);
    Result.Inputs.push_back(F.Sent);
  }
  return Result;
}

// The long flight: FLYOVER_AUTOPILOT_FRAMES frames (the autopilot check
// flies 100,000), or a shorter one.
U32 LongFlightFrames() {
  const char* Frames = std::getenv("FLYOVER_AUTOPILOT_FRAMES");
  return Frames ? static_cast<U32>(std::strtoul(Frames, nullptr, 10)) : 10000;
}

constexpr U16 PilotKeys[] = {Keystroke(0, 0x4B), Keystroke(0, 0x4D), Keystroke(0, 0x48),
                             Keystroke(0, 0x50), Keystroke('!', 0x02)};

}  // namespace

TEST(Autopilot, SameSeedSameFlightOtherSeedOtherFlight) {
  // Every bit of the seed counts: the pairs differ in the lowest bit, only
  // above the low 16 bits, and only in the top bit.
  const struct { U32 Seed, Other; } Pairs[] = {{1, 2}, {1, 65537}, {1, 0x80000001u}};
  for (const auto& Pair : Pairs) {
    SCOPED_TRACE(testing::Message() << "seeds " << Pair.Seed << " and " << Pair.Other);
    const Flight First = Recorded(FlyPiloted(Pair.Seed, 1500, true, {}, 0, true));
    const Flight Again = Recorded(FlyPiloted(Pair.Seed, 1500, true, {}, 0, true));
    const Flight Other = Recorded(FlyPiloted(Pair.Other, 1500, true, {}, 0, true));
    EXPECT_EQ(First.Inputs, Again.Inputs);
    EXPECT_EQ(First.Trace, Again.Trace);
    EXPECT_NE(First.Inputs, Other.Inputs);
    EXPECT_NE(First.Trace, Other.Trace);
    // The first frame is only looked at.
    EXPECT_EQ(First.Inputs.front(), PilotInput{});
  }
}

namespace {

// Flies the program with the pilot and checks what the whole flight must be.
void FlyLong(U32 Seed, bool Mouse) {
  const U32 Frames = LongFlightFrames();
  const PilotedRun Run = FlyPiloted(Seed, Frames, Mouse);
  ASSERT_EQ(Run.Frames.size(), Frames) << "the run ended by itself";
  EXPECT_NE(Run.LastKey, 27);

  U32 Still = 0;
  U32 LongestStill = 0;
  U32 MouseFrames = 0;
  U32 Slow = 0;  // frames in a row at a speed of 1 to 7, and at 26 or more
  U32 Fast = 0;
  U32 LongestSlow = 0;
  U32 LongestFast = 0;
  std::set<int> Directions;
  std::set<bool> Details;
  for (std::size_t K = 0; K < Run.Frames.size(); ++K) {
    const FlownFrame& F = Run.Frames[K];
    ASSERT_LE(F.Sent.Keys.size(), static_cast<std::size_t>(Autopilot::MaxKeysPerFrame));
    for (U16 Key : F.Sent.Keys)
      ASSERT_NE(std::find(std::begin(PilotKeys), std::end(PilotKeys), Key), std::end(PilotKeys))
          << "frame " << F.Shown.Number << " key " << Key;
    Directions.insert((F.Shown.Heading & 2047) / 128);
    Details.insert(F.LowDetail);
    ASSERT_LE(std::abs(F.TurnRate), Autopilot::MaxTurnRate) << "frame " << F.Shown.Number;
    if (F.Sent.MouseDX != 0 || F.Sent.MouseDY != 0) ++MouseFrames;
    Slow = F.Speed >= 1 && F.Speed <= 7 ? Slow + 1 : 0;
    Fast = F.Speed >= 26 ? Fast + 1 : 0;
    LongestSlow = std::max(LongestSlow, Slow);
    LongestFast = std::max(LongestFast, Fast);
    if (K == 0) continue;
    const PresentedFrame& Before = Run.Frames[K - 1].Shown;
    const int Turn = Sub16(F.Shown.Heading, Before.Heading);
    ASSERT_LE(std::abs(Turn), Autopilot::MaxTurnRate) << "frame " << F.Shown.Number;
    Still = F.Shown.PosX == Before.PosX && F.Shown.PosY == Before.PosY ? Still + 1 : 0;
    LongestStill = std::max(LongestStill, Still);
  }
  EXPECT_LT(LongestStill, 700u);
  EXPECT_EQ(Directions.size(), 16u) << "every sixteenth of a turn is flown";
  EXPECT_EQ(Details.size(), 2u) << "both detail levels are flown";
  EXPECT_GE(LongestSlow, 100u) << "a slow stretch";
  EXPECT_GE(LongestFast, 100u) << "a fast stretch";
  EXPECT_EQ(MouseFrames > 0, Mouse) << "glides with the mouse only where there is one";
}

}  // namespace

TEST(Autopilot, FliesAnEndlessGentleVariedFlightWithAMouse) { FlyLong(2026, true); }

TEST(Autopilot, FliesAnEndlessGentleVariedFlightWithoutAMouse) { FlyLong(7, false); }

TEST(Autopilot, TakesOverAFlightInProgressAndBringsItWithinBounds) {
  // A person left the flight turning fast and flying backward (TurnRate 30,
  // Speed -20): the pilot learns both from two frames and brings them back
  // at a key a frame.
  std::vector<U16> Person(15, Keystroke(0, 0x4D));
  Person.insert(Person.end(), 35, Keystroke(0, 0x50));
  const PilotedRun Run = FlyPiloted(5, 400, true, Person, 10);
  ASSERT_EQ(Run.Frames.size(), 400u);
  EXPECT_EQ(Run.Frames[9].TurnRate, 30);
  EXPECT_EQ(Run.Frames[9].Speed, -20);
  EXPECT_EQ(Run.Frames[10].Sent, PilotInput{}) << "the first frame flown is only looked at";
  EXPECT_EQ(Run.Frames[11].Sent.Keys, (std::vector<U16>{Keystroke(0, 0x4B), Keystroke(0, 0x48)}));
  for (std::size_t K = 40; K < Run.Frames.size(); ++K) {
    ASSERT_LE(std::abs(Run.Frames[K].TurnRate), Autopilot::MaxTurnRate) << K;
    ASSERT_GE(Run.Frames[K].Speed, 2) << K;
  }
}

TEST(Autopilot, AfterAGapInTheFramesItOnlyLooks) {
  // A camera that stands still: once the pilot has seen two frames in a row
  // it presses the up arrow at once.
  Autopilot Pilot(3);
  const auto PressesUp = [](const PilotInput& In) {
    return std::find(In.Keys.begin(), In.Keys.end(), Keystroke(0, 0x48)) != In.Keys.end();
  };
  EXPECT_EQ(Pilot.Next({.Number = 1}), PilotInput{});
  EXPECT_TRUE(PressesUp(Pilot.Next({.Number = 2})));
  EXPECT_EQ(Pilot.Next({.Number = 9}), PilotInput{});
  EXPECT_TRUE(PressesUp(Pilot.Next({.Number = 10})));
}

TEST(Autopilot, AnyRealInputHandsBack) {
  struct Case {
    bool Key;
    I32 DX, DY;
    bool HandsBack;
  };
  for (const Case& C : {Case{false, 0, 0, false}, Case{true, 0, 0, true}, Case{false, 1, 0, true},
                        Case{false, 0, -1, true}})
    EXPECT_EQ(HandsBack(C.Key, C.DX, C.DY), C.HandsBack) << C.Key << " " << C.DX << " " << C.DY;
}
