// A pilot that flies the program by itself, as a person at the keyboard and
// the mouse would: after each presented frame it sends a few keystrokes and
// some mouse motion, which the frame loop then reads as it reads a person's.
// It sees only what a person sees of the flight (the presented frame's
// heading, position and altitudes) and what it sent itself, so every frame
// stays the exact program's. The same seed flies the same flight.
#pragma once

#include <vector>

#include "base/Arithmetic.h"
#include "platform/Platform.h"

// What the pilot sends after one presented frame: keystrokes for the
// keyboard buffer, oldest first, and mouse motion in mickeys.
struct PilotInput {
  std::vector<U16> Keys;
  I16 MouseDX = 0;
  I16 MouseDY = 0;

  bool operator==(const PilotInput&) const = default;
};

class Autopilot {
 public:
  // The most the heading changes in a frame, by turn rate or mouse alike.
  static constexpr I16 MaxTurnRate = 8;
  // The most keystrokes sent after one frame, well within the 15 that the
  // keyboard buffer holds.
  static constexpr int MaxKeysPerFrame = 3;

  // Without a mouse the pilot steers by keys alone.
  explicit Autopilot(U32 Seed, bool MouseInstalled = true);

  // Called once for every presented frame, before the frame loop reads the
  // keyboard and the mouse. The first call, and a call that follows a gap in
  // the frame numbers, only looks: the pilot learns the turn rate and speed
  // from two frames in a row.
  PilotInput Next(const PresentedFrame& Frame);

 private:
  enum class Manoeuvre { Cruise, Glide };

  U32 Random();
  int Between(int Low, int High);  // inclusive
  void Observe(const PresentedFrame& Frame);
  void PlanLeg(PilotInput& In);
  void Cruise(PilotInput& In);
  void Glide(PilotInput& In);
  void Press(PilotInput& In, U16 Key);
  I32 ScenicSpeed() const;

  U64 RandomState;
  bool Mouse;

  // The previous frame and what was sent after it.
  bool Seen = false;
  U32 LastNumber = 0;
  I16 LastHeading = 0;
  I32 LastPosX = 0;
  I32 LastPosY = 0;
  I32 SentSpeed = 0;
  bool SentMouse = false;

  // The program's TurnRate and Speed as the pilot knows them.
  I16 TurnRate = 0;
  I32 Speed = 0;
  // The height of the ground under the camera, averaged, in sixteenths.
  I32 GroundHeight = 0;

  // The leg being flown.
  Manoeuvre Leg = Manoeuvre::Cruise;
  int LegLeft = 0;
  I16 TargetTurn = 0;
  I32 TargetSpeed = 0;
  int TurnWait = 0;
  int SpeedWait = 0;
  bool DetailSwitched = false;
  // The glide: the mouse pushed forward and a little sideways every frame.
  I16 GlideDX = 0;
  I16 GlideDY = 0;
  I16 GlideTargetDX = 0;
  I16 GlideTargetDY = 0;
  int GlideTurnWait = 0;
  int GlideSpeedWait = 0;
};

// Real input while the pilot flies hands the flight back to the person: any
// key press that would reach the program, or any mouse or stick motion at
// all, even too small for the program to act on. The host then stops calling
// Next and the flight goes on with the turn rate and speed the pilot left,
// or, flying as a screensaver, ends the run. Keys the host keeps for itself
// (fullscreen, screenshot) are not handed to the program and do not count.
constexpr bool HandsBack(bool KeyPressed, I32 MickeysX, I32 MickeysY) {
  return KeyPressed || MickeysX != 0 || MickeysY != 0;
}
