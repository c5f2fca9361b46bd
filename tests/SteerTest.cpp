// The autopilot as every backend lets it steer: after each presented frame,
// until real input (a key, or any pointer motion) is found waiting, which
// hands the flight back for good and still reaches the program.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

#include "TestMachine.h"
#include "platform/KeyNames.h"
#include "shell/Startup.h"

namespace {

class SteeredMachine : public TestMachine {
 public:
  explicit SteeredMachine(U32 Frames) : Frames(Frames) { FlyByAutopilot(1); }

  void FramePresented(const PresentedFrame& Frame) override {
    // Real input arrives as a backend collects it, before the pilot steers.
    if (Frame.Number == HandBackAt && Person) Person(*this);
    Steer(Frame);
    Flying.push_back(AutopilotFlying());
    Flight.push_back(Program->Flight);
    if (Frame.Number == Frames) ExitProcess(0);
  }

  U32 Frames;
  U32 HandBackAt = 0;
  std::function<void(SteeredMachine&)> Person;
  const ::Program* Program = nullptr;
  std::vector<bool> Flying;
  std::vector<FlightState> Flight;  // as each frame was drawn
};

SteeredMachine& Fly(SteeredMachine& Machine) {
  ::Program P(Machine);
  Machine.Program = &P;
  try {
    RunProgram(P);
  } catch (const ProcessExit&) {
  }
  Machine.Program = nullptr;
  return Machine;
}

}  // namespace

TEST(Steer, ThePilotFliesUntilRealInputHandsTheFlightBack) {
  const std::function<void(SteeredMachine&)> People[] = {
      [](SteeredMachine& M) { M.Keys().Put(PcKey::Right); },
      // Less than a mickey: too little for the program, enough to hand back.
      [](SteeredMachine& M) { M.AddPointerMotion(0.25, 0); },
  };
  for (const auto& Person : People) {
    SteeredMachine Machine(900);
    Machine.HandBackAt = 600;
    Machine.Person = Person;
    Fly(Machine);
    ASSERT_EQ(Machine.Flying.size(), 900u);
    for (std::size_t K = 0; K < 900; ++K) EXPECT_EQ(Machine.Flying[K], K + 1 < 600) << K + 1;
    // The pilot moved the flight; once it handed back nothing does: from
    // the frame after the hand-back on (its keys read after it was drawn),
    // the turn rate and speed stay as they were left.
    std::vector<I16> Rates;
    for (std::size_t K = 0; K < 600; ++K) Rates.push_back(Machine.Flight[K].TurnRate);
    EXPECT_GT(std::set<I16>(Rates.begin(), Rates.end()).size(), 1u);
    for (std::size_t K = 601; K < 900; ++K) {
      EXPECT_EQ(Machine.Flight[K].TurnRate, Machine.Flight[600].TurnRate) << K + 1;
      EXPECT_EQ(Machine.Flight[K].Speed, Machine.Flight[600].Speed) << K + 1;
    }
  }
}

TEST(Steer, TheRealKeyThatHandsBackReachesTheProgram) {
  // Right typed at the hand-back turns the next frame one press more than
  // the frame before (the pilot sends nothing then); a motion too small
  // for a mickey turns nothing.
  for (bool Key : {true, false}) {
    SteeredMachine Machine(602);
    Machine.HandBackAt = 600;
    Machine.Person = [Key](SteeredMachine& M) {
      Key ? (void)M.Keys().Put(PcKey::Right) : M.AddPointerMotion(0.25, 0);
    };
    Fly(Machine);
    ASSERT_EQ(Machine.Flight.size(), 602u);
    EXPECT_EQ(Machine.Flight[600].TurnRate != Machine.Flight[599].TurnRate, Key);
  }
}
