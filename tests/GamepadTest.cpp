// The gamepad as a typist and a mouse: what each sample types into the
// keyboard buffer and how far it moves the mouse.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/Gamepad.h"

namespace {

// The keystrokes the cases expect, character first and scan code second. The arrows have no
// character, so theirs is 0.
constexpr U16 Left = Keystroke(0, 0x4B);
constexpr U16 Right = Keystroke(0, 0x4D);
constexpr U16 Up = Keystroke(0, 0x48);
constexpr U16 Down = Keystroke(0, 0x50);
constexpr U16 Detail = Keystroke('!', 0x02);
constexpr U16 Narrow = Keystroke('<', 0x33);
constexpr U16 Widen = Keystroke('>', 0x34);
constexpr U16 Esc = Keystroke(27, 0x01);

// Thresholds and times come from the bindings, so retuning them moves the expectations along. The
// number of presses is written out, though: the cases list three for full deflection and therefore
// hold only while T.Steps is 3.
constexpr GamepadBindings T = StandardBindings;
// Where the left stick reaches step K of T.Steps.
constexpr I16 StepAt(int K) {
  // Step 1 begins at the dead zone, and the rest of the travel is cut into T.Steps equal parts.
  // With a dead zone of 8000 and three steps, step 2 would begin at 8000 + 24767 / 3 = 16255 and
  // step 3 at 8000 + 49534 / 3 = 24511.
  return static_cast<I16>(T.StickDeadZone + (K - 1) * (32767 - T.StickDeadZone) / T.Steps);
}
constexpr U32 Delay = T.RepeatDelayMs;
constexpr U32 Fast = T.RepeatIntervalMs;

std::vector<U16> Drain(KeyboardBuffer& Keys) {
  // Taking the keys also empties the buffer, so the next sample is judged only by what it types
  // itself.
  std::vector<U16> Taken;
  while (!Keys.Empty()) Taken.push_back(Keys.Take());
  return Taken;
}

// One reading of the pad and the exact keystrokes it must add, in order. The defaults describe an
// idle pad, so a test names only what is held.
struct Sample {
  U32 TimeMs;
  I16 LeftX = 0;
  I16 LeftY = 0;
  std::vector<PadButton> Pressed = {};
  std::vector<U16> Typed = {};
};

GamepadState StateOf(const Sample& S) {
  // The right stick is not set from the sample, which is why the sequences expect no mouse motion.
  GamepadState State;
  State.TimeMs = S.TimeMs;
  State.Axes[static_cast<int>(PadAxis::LeftX)] = S.LeftX;
  State.Axes[static_cast<int>(PadAxis::LeftY)] = S.LeftY;
  for (PadButton B : S.Pressed) State.Buttons[static_cast<int>(B)] = true;
  return State;
}

struct Sequence {
  std::string Name;
  std::vector<Sample> Samples;
};

}  // namespace

TEST(Gamepad, TypesAsATypistSampleBySample) {
  const std::vector<U16> None;
  // Times within a sequence only rise, and each row is judged against what the rows before it left
  // held. At full deflection a repeat falls due every Fast ms after the delay, so a sample that
  // comes three intervals after the last one types three at once. At the first step the interval
  // is T.Steps * Fast. The rows one unit or one millisecond short of an edge pin down the exact
  // threshold.
  const std::vector<Sequence> Cases = {
      {"a press per step of deflection, none inside the dead zone",
       {{0, StepAt(1) - 1, 0, {}, None},
        {10, StepAt(1), 0, {}, {Right}},
        {20, StepAt(2) - 1, 0, {}, None},
        {30, StepAt(2), 0, {}, {Right}},
        {40, 32767, 0, {}, {Right}}}},
      {"full deflection at once types every step; left and up are negative",
       {{0, -32768, 0, {}, {Left, Left, Left}}, {10, 0, -32768, {}, {Up, Up, Up}}}},
      {"a step is left only below its edge by the hysteresis",
       {{0, 0, StepAt(1), {}, {Down}},
        {10, 0, StepAt(1) - T.Hysteresis, {}, None},
        {20, 0, StepAt(1), {}, None},
        {30, 0, StepAt(1) - T.Hysteresis - 1, {}, None},
        {40, 0, StepAt(1), {}, {Down}}}},
      {"held at full: repeated after the delay at the full rate",
       {{0, 32767, 0, {}, {Right, Right, Right}},
        {Delay - 1, 32767, 0, {}, None},
        {Delay, 32767, 0, {}, {Right}},
        {Delay + Fast - 1, 32767, 0, {}, None},
        {Delay + Fast, 32767, 0, {}, {Right}},
        {Delay + 4 * Fast, 32767, 0, {}, {Right, Right, Right}}}},
      {"held at the first step: Steps times as seldom",
       {{0, StepAt(1), 0, {}, {Right}},
        {Delay, StepAt(1), 0, {}, {Right}},
        {Delay + T.Steps * Fast - 1, StepAt(1), 0, {}, None},
        {Delay + T.Steps * Fast, StepAt(1), 0, {}, {Right}}}},
      {"release stops the repeat; a new press types at once",
       {{0, 32767, 0, {}, {Right, Right, Right}},
        {100, 0, 0, {}, None},
        {5000, 0, 0, {}, None},
        {5010, StepAt(1), 0, {}, {Right}},
        {5010 + Delay - 1, StepAt(1), 0, {}, None}}},
      {"the d-pad is one key, repeated at the full rate",
       {{0, 0, 0, {PadButton::DPadLeft}, {Left}},
        {Delay, 0, 0, {PadButton::DPadLeft}, {Left}},
        {Delay + Fast, 0, 0, {PadButton::DPadLeft}, {Left}},
        {Delay + Fast + 1, 0, 0, {}, None}}},
      {"a repeat clock that wraps",
       {{0xFFFFFF00u, 32767, 0, {}, {Right, Right, Right}},
        {0xFFFFFF00u + Delay, 32767, 0, {}, {Right}}}},
      {"A types detail once however long it is held; Start is Esc",
       {{0, 0, 0, {PadButton::A}, {Detail}},
        {5000, 0, 0, {PadButton::A}, None},
        {5010, 0, 0, {}, None},
        {5020, 0, 0, {PadButton::A}, {Detail}},
        {5030, 0, 0, {PadButton::Start}, {Esc}},
        {9000, 0, 0, {PadButton::Start}, None}}},
      {"the shoulders and X, Y narrow and widen, repeated while held",
       {{0, 0, 0, {PadButton::LeftShoulder}, {Narrow}},
        {Delay, 0, 0, {PadButton::LeftShoulder}, {Narrow}},
        {Delay + 1, 0, 0, {PadButton::RightShoulder, PadButton::Y}, {Widen, Widen}},
        {Delay + 2, 0, 0, {PadButton::X}, {Narrow}}}},
      {"B and Back type nothing", {{0, 0, 0, {PadButton::B, PadButton::Back}, None}}},
  };
  for (const Sequence& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // One pad serves the whole sequence, since it remembers the held steps and repeat times
    // between samples. The next sequence starts its clock again and needs a new one.
    Gamepad Pad;
    KeyboardBuffer Keys;
    for (const Sample& S : Case.Samples) {
      const PadMotion Motion = Pad.Sample(StateOf(S), Keys);
      // Drained even when nothing is expected, or a stray key would be blamed on a later sample.
      EXPECT_EQ(Drain(Keys), S.Typed) << "at " << S.TimeMs << " ms";
      EXPECT_EQ(Motion.DX, 0);
      EXPECT_EQ(Motion.DY, 0);
    }
  }
}

TEST(Gamepad, NeverMoreThanTheBufferHoldsAndWhatWasLostStaysLost) {
  Gamepad Pad;
  KeyboardBuffer Keys;
  // Twelve keys leave room for three, as the buffer holds 15. The six presses come as three Right
  // and then three Up, so the Rights fit and the Ups are lost.
  for (int K = 0; K < 12; ++K) Keys.Put(Keystroke('a', 0x1E));
  Pad.Sample(StateOf({0, 32767, -32768}), Keys);  // six presses, three fit
  // Thirty seconds of a frame: hundreds of repeats fall due, none fit.
  Pad.Sample(StateOf({30000, 32767, -32768}), Keys);
  // Drained only now, so the buffer was still full when the repeats of the thirty seconds fell
  // due.
  const std::vector<U16> Typed = Drain(Keys);
  ASSERT_EQ(Typed.size(), static_cast<std::size_t>(KeyboardBuffer::Capacity));
  EXPECT_EQ(std::vector<U16>(Typed.begin() + 12, Typed.end()),
            (std::vector<U16>{Right, Right, Right}));
  // The repeats that were lost are not typed later; the repeat keeps its
  // rhythm.
  Pad.Sample(StateOf({30001, 32767, -32768}), Keys);
  // The buffer has room again, so a repeat saved up from the full spell would show here.
  EXPECT_TRUE(Drain(Keys).empty());
  Pad.Sample(StateOf({30000 + Fast, 32767, -32768}), Keys);
  // Any span of Fast ms holds one due time for each direction, whatever the phase of the rhythm,
  // so each key comes exactly once.
  EXPECT_EQ(Drain(Keys), (std::vector<U16>{Right, Up}));
}

TEST(Gamepad, RightStickMovesLikeTheMouse) {
  struct Case {
    I16 X, Y;
    I16 DX, DY;
  };
  const I16 Edge = T.MouseDeadZone;
  // The dead zone itself still gives 0, and one unit beyond it the motion jumps to MinMickeys.
  // From there it grows in a straight line to the maximum of its axis, so halfway along the travel
  // gives the value halfway between the two. -32768 lies one unit further out than 32767 but gives
  // no more than the maximum.
  const Case Cases[] = {
      {0, 0, 0, 0},
      {Edge, static_cast<I16>(-Edge), 0, 0},
      {static_cast<I16>(Edge + 1), 0, T.MinMickeys, 0},
      {32767, 0, T.MaxMickeysX, 0},
      {-32768, 0, static_cast<I16>(-T.MaxMickeysX), 0},
      {0, -32768, 0, static_cast<I16>(-T.MaxMickeysY)},  // pushed up: forward
      {0, 32767, 0, T.MaxMickeysY},
      {static_cast<I16>(Edge + (32767 - Edge) / 2), 0,
       static_cast<I16>(T.MinMickeys + (T.MaxMickeysX - T.MinMickeys) / 2), 0},
  };
  for (const Case& C : Cases) {
    Gamepad Pad;
    KeyboardBuffer Keys;
    GamepadState State;
    State.Axes[static_cast<int>(PadAxis::RightX)] = C.X;
    State.Axes[static_cast<int>(PadAxis::RightY)] = C.Y;
    const PadMotion Motion = Pad.Sample(State, Keys);
    EXPECT_EQ(Motion.DX, C.DX) << C.X << ", " << C.Y;
    EXPECT_EQ(Motion.DY, C.DY) << C.X << ", " << C.Y;
    // The right stick moves the mouse only and must not type.
    EXPECT_TRUE(Keys.Empty());
  }
  // Just past the dead zone the mouse moves more than the 2 mickeys a frame
  // that the program drops.
  EXPECT_GT(T.MinMickeys, 2);
}

TEST(Gamepad, ReleaseForgetsWhatWasHeld) {
  Gamepad Pad;
  KeyboardBuffer Keys;
  Pad.Sample(StateOf({0, 32767, 0, {PadButton::A}}), Keys);
  Drain(Keys);
  // Without this call the second sample would find the stick and A still held from the first one.
  // After it both count as new presses, so the three steps and the detail key are typed again, the
  // stick's keys first.
  Pad.Release();
  Pad.Sample(StateOf({10, 32767, 0, {PadButton::A}}), Keys);
  EXPECT_EQ(Drain(Keys), (std::vector<U16>{Right, Right, Right, Detail}));
}

TEST(Gamepad, ThePagesStandardLayout) {
  struct Case {
    double Unit;
    I16 Axis;
  };
  // The two ends differ in size because I16 reaches one further below zero than above it. Values
  // outside -1 to 1 are clamped. NaN needs its own answer, as it compares false with both bounds
  // and has no integer value to convert to.
  for (const Case& C : {Case{-1, -32768}, Case{1, 32767}, Case{0, 0}, Case{0.5, 16384},
                        Case{-2, -32768}, Case{7, 32767}, Case{std::nan(""), 0}})
    EXPECT_EQ(AxisFromUnit(C.Unit), C.Axis) << C.Unit;

  const double Axes[] = {-1, 0.5, 1, -0.25};
  bool Pressed[17] = {};
  // The indices follow the button order of the browser's standard gamepad layout. The expected
  // array is filled through PadButton instead, so the test holds whatever order that enum has.
  Pressed[0] = Pressed[5] = Pressed[9] = Pressed[14] = true;  // A, RB, Start, d-pad left
  const GamepadState S = StandardGamepadState(Axes, 4, Pressed, 17, 1234);
  EXPECT_EQ(S.TimeMs, 1234u);
  EXPECT_EQ(S.Axes, (std::array<I16, PadAxisCount>{-32768, 16384, 32767, -8192}));
  std::array<bool, PadButtonCount> Expected{};
  for (PadButton B :
       {PadButton::A, PadButton::RightShoulder, PadButton::Start, PadButton::DPadLeft})
    Expected[static_cast<int>(B)] = true;
  EXPECT_EQ(S.Buttons, Expected);
  // A pad with fewer buttons and axes than the layout: the rest stay idle.
  const GamepadState Short = StandardGamepadState(Axes, 2, Pressed, 4, 0);
  // The counts passed in set the limit, not the arrays behind them. With two axes and four
  // buttons, the entries 1 and -0.25 and the pressed buttons 5, 9 and 14 are left out, and only A
  // remains.
  EXPECT_EQ(Short.Axes, (std::array<I16, PadAxisCount>{-32768, 16384, 0, 0}));
  std::array<bool, PadButtonCount> OnlyA{};
  OnlyA[static_cast<int>(PadButton::A)] = true;
  EXPECT_EQ(Short.Buttons, OnlyA);
}
