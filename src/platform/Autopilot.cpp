#include "platform/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/KeyboardBuffer.h"

namespace {

constexpr U16 LeftKey = Keystroke(0, 0x4B);   // TurnRate - 2
constexpr U16 RightKey = Keystroke(0, 0x4D);  // TurnRate + 2
constexpr U16 UpKey = Keystroke(0, 0x48);     // Speed + 1
constexpr U16 DownKey = Keystroke(0, 0x50);   // Speed - 1
constexpr U16 DetailKey = Keystroke('!', 0x02);

// Slower than this the camera seems to stand; faster, the ground blurs.
constexpr I32 SlowestSpeed = 2;
constexpr I32 FastestSpeed = 45;
// Mouse motion of at most this many mickeys on both axes is dropped.
constexpr I16 MouseThreshold = 2;

// The speed, in tenths of a map unit per frame, that moved the camera from
// one frame to the next along the heading of the first: the frame loop moves
// it by (CosTable[a] x Speed) div 10 and (SinTable[a] x Speed) div 10, whose
// length is Speed x 6553.6 within a unit or two.
I32 SpeedOfMotion(I32 DX, I32 DY, I16 Heading) {
  const double X = DX;
  const double Y = DY;
  const auto Tenths = static_cast<I32>(std::lround(std::sqrt(X * X + Y * Y) * 10 / 65536));
  // Only the sign is taken from the angle, so no rounding of cos and sin
  // can change the result.
  const double Angle = (Heading & 2047) * (2 * std::numbers::pi / 2048);
  return X * std::cos(Angle) + Y * std::sin(Angle) < 0 ? -Tenths : Tenths;
}

}  // namespace

Autopilot::Autopilot(U32 Seed, bool MouseInstalled) : RandomState(Seed), Mouse(MouseInstalled) {}

U32 Autopilot::Random() {
  // SplitMix64: the same numbers on every machine, unlike the standard
  // library's distributions.
  U64 Z = RandomState += 0x9E3779B97F4A7C15u;
  Z = (Z ^ (Z >> 30)) * 0xBF58476D1CE4E5B9u;
  Z = (Z ^ (Z >> 27)) * 0x94D049BB133111EBu;
  return static_cast<U32>((Z ^ (Z >> 31)) >> 32);
}

int Autopilot::Between(int Low, int High) {
  const U64 Span = static_cast<U64>(High - Low + 1);
  return Low + static_cast<int>((U64{Random()} * Span) >> 32);
}

PilotInput Autopilot::Next(const PresentedFrame& Frame) {
  PilotInput In;
  const I32 Ground = std::min(std::max(-Frame.CameraAltitude, 0), 400) * 16;
  if (Seen && Frame.Number == LastNumber + 1) {
    GroundHeight += (Ground - GroundHeight) / 32;
    Observe(Frame);
    if (LegLeft == 0) PlanLeg(In);
    --LegLeft;
    if (Leg == Manoeuvre::Glide)
      Glide(In);
    else
      Cruise(In);
  } else {
    GroundHeight = Ground;
    SentSpeed = 0;
  }
  Seen = true;
  LastNumber = Frame.Number;
  LastHeading = Frame.Heading;
  LastPosX = Frame.PosX;
  LastPosY = Frame.PosY;
  SentMouse = Mouse && (In.MouseDX > MouseThreshold || In.MouseDX < -MouseThreshold ||
                        In.MouseDY > MouseThreshold || In.MouseDY < -MouseThreshold);
  return In;
}

void Autopilot::Observe(const PresentedFrame& Frame) {
  // After mouse motion the program's TurnRate and Speed are what the keys
  // sent after it made of zero, which the model already holds. Otherwise the
  // heading turned by the TurnRate of the last drain, and the camera moved by
  // the Speed of the drain before.
  if (!SentMouse) {
    TurnRate = Sub16(Frame.Heading, LastHeading);
    Speed =
        Add32(SpeedOfMotion(Sub32(Frame.PosX, LastPosX), Sub32(Frame.PosY, LastPosY), LastHeading),
              SentSpeed);
  }
  SentSpeed = 0;
}

void Autopilot::Press(PilotInput& In, U16 Key) {
  if (static_cast<int>(In.Keys.size()) >= MaxKeysPerFrame) return;
  In.Keys.push_back(Key);
  switch (Key) {
    case LeftKey: TurnRate = Sub16(TurnRate, 2); break;
    case RightKey: TurnRate = Add16(TurnRate, 2); break;
    case UpKey:
      Speed = Add32(Speed, 1);
      SentSpeed = Add32(SentSpeed, 1);
      break;
    case DownKey:
      Speed = Sub32(Speed, 1);
      SentSpeed = Sub32(SentSpeed, 1);
      break;
    default: break;
  }
}

void Autopilot::PlanLeg(PilotInput& In) {
  // The detail level changes now and then, and a change made by the pilot
  // is soon undone.
  if (DetailSwitched ? Between(0, 1) == 0 : Between(0, 9) == 0) {
    Press(In, DetailKey);
    DetailSwitched = !DetailSwitched;
  }
  const int Kind = Between(0, 99);
  const int Pace = Between(0, 9);
  TargetSpeed = Pace < 2 ? Between(3, 7) : Pace < 8 ? Between(10, 22) : Between(26, 40);
  if (Mouse && Kind < 12 && TurnRate >= -2 && TurnRate <= 2 && Speed >= 3) {
    // Taken over at the speed and turn of the keys, so that only the one
    // frame in which both move the camera shows the change.
    Leg = Manoeuvre::Glide;
    LegLeft = Between(150, 450);
    GlideDX = TurnRate;
    GlideDY = static_cast<I16>(-std::min(Speed, FastestSpeed));
    GlideTargetDX = static_cast<I16>(Between(-2, 2));
    GlideTargetDY = static_cast<I16>(-Between(6, 25));
    GlideTurnWait = 0;
    GlideSpeedWait = 0;
    return;
  }
  Leg = Manoeuvre::Cruise;
  if (Kind < 50) {
    TargetTurn = 0;
    LegLeft = Between(120, 500);
    return;
  }
  // Long gentle curves: the gentler, the longer, each through an eighth of
  // a turn to three quarters of one, so that the pilot never circles.
  static constexpr I16 Rates[] = {2, 2, 4, 4, 6, Autopilot::MaxTurnRate};
  const I16 Rate = Rates[Between(0, 5)];
  TargetTurn = Between(0, 1) == 0 ? Rate : static_cast<I16>(-Rate);
  LegLeft = Between(256, 1536) / Rate + 60;
}

I32 Autopilot::ScenicSpeed() const {
  // Slower over the mountains, where the ground is worth a look, faster
  // over the valleys.
  const I32 Height = GroundHeight / 16;
  I32 S = TargetSpeed;
  if (Height > 170)
    S -= S / 4;
  else if (Height < 90)
    S += S / 4;
  return std::max(S, SlowestSpeed);
}

void Autopilot::Cruise(PilotInput& In) {
  // Turns ease in and out a key at a time. A flight taken over beyond the
  // pilot's bounds is brought back at a key a frame.
  if (TurnRate > MaxTurnRate || TurnRate < -MaxTurnRate) {
    Press(In, TurnRate > 0 ? LeftKey : RightKey);
  } else if (TurnWait > 0) {
    --TurnWait;
  } else if (TargetTurn - TurnRate >= 2 || TurnRate - TargetTurn >= 2) {
    Press(In, TargetTurn > TurnRate ? RightKey : LeftKey);
    TurnWait = Between(8, 20);
  }
  const I32 S = ScenicSpeed();
  if (Speed < SlowestSpeed || Speed > FastestSpeed) {
    Press(In, Speed < SlowestSpeed ? UpKey : DownKey);
  } else if (SpeedWait > 0) {
    --SpeedWait;
  } else if (Speed != S) {
    Press(In, S > Speed ? UpKey : DownKey);
    SpeedWait = Between(3, 9);
  }
}

void Autopilot::Glide(PilotInput& In) {
  // The mouse pushed forward flies the camera DY tenths of a map unit a
  // frame and turns it DX a frame, and stops the keyboard's turn and speed.
  if (GlideTurnWait > 0) {
    --GlideTurnWait;
  } else if (GlideDX != GlideTargetDX) {
    GlideDX = static_cast<I16>(GlideDX + (GlideTargetDX > GlideDX ? 1 : -1));
    GlideTurnWait = Between(15, 40);
  }
  if (GlideSpeedWait > 0) {
    --GlideSpeedWait;
  } else if (GlideDY != GlideTargetDY) {
    GlideDY = static_cast<I16>(GlideDY + (GlideTargetDY > GlideDY ? 1 : -1));
    GlideSpeedWait = Between(2, 5);
  }
  In.MouseDX = GlideDX;
  In.MouseDY = GlideDY;
  TurnRate = 0;
  Speed = 0;
  // The keys are read after the mouse: on the glide's last frame they set
  // the camera going again.
  if (LegLeft == 0)
    for (int K = 0; K < MaxKeysPerFrame; ++K) Press(In, UpKey);
}
