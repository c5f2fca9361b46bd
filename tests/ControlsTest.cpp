// Flight controls: camera motion, the mouse, and the keys of a drain.
#include <gtest/gtest.h>

#include "TestWorld.h"
#include "host/headless/FlightScript.h"
#include "shell/FlightControls.h"

namespace {

// Tests put keystrokes or mouse counts into B.Machine, run one control function on P, and compare
// the flight state with the start values set below.
class ControlsTest : public ::testing::Test {
 protected:
  // Also called inside loops to restart the flight for each row. It leaves P.View, LastKey and the
  // keyboard buffer alone, so a row must drain what it typed.
  void SetUp() override {
    P.Flight = {.PosX = 0, .PosY = 0, .Heading = 64, .TurnRate = 0, .Speed = 15};
    P.Controls.MousePresent = B.Machine.ResetMouse();
  }
  // Keys wait in the buffer until DrainKeyboard, and at most fifteen fit. A failed ASSERT here
  // leaves only this function, and the test goes on.
  void Type(std::initializer_list<const char*> Names) {
    for (const char* Name : Names) ASSERT_TRUE(B.Machine.Keys().Put(*KeyByName(Name))) << Name;
  }
  BareProgram B;
  Program& P = B.P;
};

}  // namespace

// 64277 and 12785 are the cosine and sine of heading 64, an angle of 11.25 degrees, times 65536.
// The products end in .5 after the division by 10, and the fraction is dropped.
TEST_F(ControlsTest, CameraMovesAlongTheHeadingByItsSpeed) {
  MoveCamera(P);
  EXPECT_EQ(P.Flight.PosX, 96415);  // 64277 x 15 div 10
  EXPECT_EQ(P.Flight.PosY, 19177);  // 12785 x 15 div 10

  // 2048 is a full turn, so the cosine is 65536 and the step is -65536 / 10 = -6553.6.
  P.Flight = {.PosX = 0, .PosY = 0, .Heading = 2048, .TurnRate = 0, .Speed = -1};
  MoveCamera(P);
  EXPECT_EQ(P.Flight.PosX, -6553) << "truncated toward zero, not -6554";
  EXPECT_EQ(P.Flight.PosY, 0);
}

TEST_F(ControlsTest, MouseThresholds) {
  struct Case {
    I16 DX, DY;
    bool Moves;
    I16 Heading;
    I32 PosX, PosY;
  };
  // Heading 64 + 3 = 67; (0, -10) moves forward by cos and sin of 64.
  const Case Cases[] = {{2, -2, false, 64, 0, 0},
                        {3, 0, true, 67, 0, 0},
                        {0, -10, true, 64, 64277, 12785},
                        {-32768, 0, false, 64, 0, 0}};  // its 16-bit absolute value is negative
  for (const Case& C : Cases) {
    SetUp();
    // A turn rate other than zero, so the rows can show that a mouse move stops both turning and
    // speed, and that an ignored one changes neither.
    P.Flight.TurnRate = 4;
    B.Machine.AddMouseMotion(C.DX, C.DY);
    ApplyMouse(P);
    EXPECT_EQ(P.Flight.Heading, C.Heading) << C.DX << "," << C.DY;
    EXPECT_EQ(P.Flight.PosX, C.PosX) << C.DX << "," << C.DY;
    EXPECT_EQ(P.Flight.PosY, C.PosY) << C.DX << "," << C.DY;
    EXPECT_EQ(P.Flight.Speed, C.Moves ? 0 : 15);
    EXPECT_EQ(P.Flight.TurnRate, C.Moves ? 0 : 4);
    ApplyMouse(P);  // the counts were cleared by the read, small ones lost
    EXPECT_EQ(P.Controls.MouseDX, 0);
    EXPECT_EQ(P.Controls.MouseDY, 0);
  }
}

TEST_F(ControlsTest, SteeringKeys) {
  // Ten keystrokes a drain, as the buffer holds fifteen.
  for (int Drain = 0; Drain < 2; ++Drain) {
    for (int K = 0; K < 10; ++K) Type({"up"});
    DrainKeyboard(P);
  }
  EXPECT_EQ(P.Flight.Speed, 35) << "no upper limit";
  P.Flight.Speed = 15;
  for (int Drain = 0; Drain < 2; ++Drain) {
    for (int K = 0; K < 8; ++K) Type({"down"});
    DrainKeyboard(P);
  }
  // 15 - 16 = -1: braking goes on through zero into backward flight.
  EXPECT_EQ(P.Flight.Speed, -1);
  Type({"right", "right", "right", "left"});
  DrainKeyboard(P);
  // An arrow changes the rate by 2: three to the right and one to the left give 6 - 2 = 4.
  EXPECT_EQ(P.Flight.TurnRate, 4);
  EXPECT_EQ(P.Controls.LastKey, KeyCode::Left);
}

TEST_F(ControlsTest, WindowWidthAndDetail) {
  P.View.HalfWidth = 0;
  Type({"<"});
  DrainKeyboard(P);
  EXPECT_EQ(P.View.HalfWidth, 0);
  P.View.HalfWidth = 160;
  Type({">", "<", "<", ">"});
  DrainKeyboard(P);
  // The first key is held at 160, then 159, 158, 159. Without the upper limit the result would be
  // 160.
  EXPECT_EQ(P.View.HalfWidth, 159);
  // Two toggles cancel out, and the single one below switches low detail on.
  Type({"!", "!"});
  DrainKeyboard(P);
  EXPECT_FALSE(P.View.LowDetail);
  Type({"!"});
  DrainKeyboard(P);
  EXPECT_TRUE(P.View.LowDetail);
}

TEST_F(ControlsTest, LastKeyIsTheLastOneRead) {
  Type({"esc", "a"});
  DrainKeyboard(P);
  EXPECT_EQ(P.Controls.LastKey, 'a') << "Esc followed by another key does not end";
  DrainKeyboard(P);
  EXPECT_EQ(P.Controls.LastKey, 'a') << "kept when no key was waiting";
  Type({"ctrl-c"});
  DrainKeyboard(P);
  EXPECT_EQ(P.Controls.LastKey, 3);
  EXPECT_EQ(P.Flight.Speed, 15);
}

// Arrow keys have negative codes, so negation swaps meanings: K is 75 and becomes -75, the left
// arrow, which steers by -2. The real left arrow becomes 75 and steers nothing.
TEST_F(ControlsTest, KeyCodeZeroReadsTheNextKeyNegated) {
  struct Case {
    const char* Next;
    I16 LastKey;
    I16 TurnRate;
  };
  const Case Cases[] = {{"esc", -27, 0}, {"K", -75, -2}, {"left", 75, 0}};
  for (const Case& C : Cases) {
    SetUp();
    Type({"ctrl-break", C.Next});
    DrainKeyboard(P);
    EXPECT_EQ(P.Controls.LastKey, C.LastKey) << C.Next;
    EXPECT_EQ(P.Flight.TurnRate, C.TurnRate) << C.Next;
  }
}

TEST_F(ControlsTest, KeyCodeZeroWaitsForTheNextKey) {
  Type({"ctrl-break"});
  // This key is not in the buffer when the drain begins, so the drain has to wait for it after the
  // zero. The right arrow's -77 arrives negated as 77.
  B.Machine.LateKeys.push_back(*KeyByName("right"));
  DrainKeyboard(P);
  EXPECT_EQ(P.Controls.LastKey, 77);
  EXPECT_TRUE(B.Machine.LateKeys.empty());
}

TEST_F(ControlsTest, BufferHoldsFifteenKeystrokes) {
  KeyboardBuffer& Keys = B.Machine.Keys();
  for (int K = 0; K < 15; ++K) EXPECT_TRUE(Keys.Put(*KeyByName("up")));
  EXPECT_FALSE(Keys.Put(*KeyByName("down"))) << "lost at a full buffer";
  DrainKeyboard(P);
  // 15 + 15 = 30: all fifteen ups counted, and the refused down left no trace.
  EXPECT_EQ(P.Flight.Speed, 30);
  EXPECT_EQ(P.Controls.LastKey, KeyCode::Up);
}

// The low byte decides: if it is not zero it is the code, even 0xE0, which gives 224. Otherwise
// the scan code is negated as an unsigned byte, so 0xFF gives -255 and not 1.
TEST(ReadKeyCode, CharacterOrMinusScanCode) {
  TestMachine Machine;
  Program P(Machine);
  const std::pair<U16, I16> Cases[] = {{Keystroke('a', 0x1E), 97},
                                       {Keystroke(0, 0x4B), -75},
                                       {Keystroke(0xE0, 0x48), 224},
                                       {Keystroke(0, 0xFF), -255},
                                       {Keystroke(0, 0), 0}};
  for (auto [Key, Code] : Cases) {
    Machine.Keys().Put(Key);
    EXPECT_EQ(ReadKeyCode(P), Code);
  }
}

// Pointer motion of every host: scaled, whole mickeys to the driver, the
// fraction kept for the next motion and dropped when the pointer is let go,
// and one clamp at 32767 either way.
TEST(PointerMotion, WholeMickeysWithTheFractionKeptAndOneClamp) {
  TestMachine Machine(MachineOptions{.MouseScale = 0.75});
  Machine.ResetMouse();
  I16 DX = 0;
  I16 DY = 0;
  Machine.AddPointerMotion(1, -1);  // 0.75 each: no whole mickey yet
  Machine.ReadMouseMotion(DX, DY);
  EXPECT_EQ(std::pair(DX, DY), std::pair(I16{0}, I16{0}));
  Machine.AddPointerMotion(1, -1);  // 1.5: one, and half a mickey kept
  Machine.ReadMouseMotion(DX, DY);
  EXPECT_EQ(std::pair(DX, DY), std::pair(I16{1}, I16{-1}));
  Machine.AddPointerMotion(2, -2);  // 0.5 + 1.5
  Machine.ReadMouseMotion(DX, DY);
  EXPECT_EQ(std::pair(DX, DY), std::pair(I16{2}, I16{-2}));
  Machine.AddPointerMotion(1, -1);
  // Had the 0.75 been kept, the next motion would make 1.5 and deliver a mickey.
  Machine.DropPointerFraction();
  Machine.AddPointerMotion(1, -1);
  Machine.ReadMouseMotion(DX, DY);
  EXPECT_EQ(std::pair(DX, DY), std::pair(I16{0}, I16{0})) << "the fraction was dropped";
  // 750000 mickeys after scaling. The lower limit is -32767, whose absolute value still fits in 16
  // bits.
  Machine.AddPointerMotion(1e6, -1e6);
  Machine.ReadMouseMotion(DX, DY);
  EXPECT_EQ(std::pair(DX, DY), std::pair(I16{32767}, I16{-32767}));

  TestMachine NoMouse(MachineOptions{.MouseInstalled = false});
  NoMouse.AddPointerMotion(100, 100);
  // DX and DY still hold 32767 and -32767 here, so the zeros show that the read writes them even
  // without a mouse.
  NoMouse.ReadMouseMotion(DX, DY);
  EXPECT_EQ(std::pair(DX, DY), std::pair(I16{0}, I16{0}));
}
