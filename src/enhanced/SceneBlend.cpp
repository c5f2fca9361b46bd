#include "enhanced/SceneBlend.h"

namespace {

// Difference × Weight in 65536ths, rounded to the nearest (halves upward):
// 0 at weight 0 and Difference itself at BlendOne.
I32 Part(I64 Difference, U32 Weight) {
  return static_cast<I32>((Difference * Weight + BlendOne / 2) >> 16);
}

}  // namespace

SceneState BlendScenes(const SceneState& From, const SceneState& To, U32 Weight) {
  if (Weight == 0) return From;
  if (Weight >= BlendOne) return To;
  SceneState Scene = To;
  // The wrapped difference read as signed: the short way, up to half of the
  // 65536 map units the 32 bits span, beyond any one tick's step (the mouse
  // moves the camera at most 3276.7 units a tick).
  Scene.PosX = Add32(From.PosX, Part(Sub32(To.PosX, From.PosX), Weight));
  Scene.PosY = Add32(From.PosY, Part(Sub32(To.PosY, From.PosY), Weight));
  // The turn reduced to -1024..1023 units: the short way round the circle.
  const I32 Turn = ((Sub16(To.Heading, From.Heading) + 1024) & 2047) - 1024;
  Scene.Heading = Add16(From.Heading, Part(Turn, Weight));
  Scene.CameraAltitude = static_cast<I16>(
      From.CameraAltitude + Part(I32{To.CameraAltitude} - From.CameraAltitude, Weight));
  Scene.BallAltitude =
      static_cast<I16>(From.BallAltitude + Part(I32{To.BallAltitude} - From.BallAltitude, Weight));
  return Scene;
}
