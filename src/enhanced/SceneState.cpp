/*
 * Fills each scene by position, so both lists must keep the order in which SceneState declares its
 * fields.
 */
#include "enhanced/SceneState.h"

SceneState SceneOf(const Program& P) {
  return {P.Flight.PosX,         P.Flight.PosY,    P.Flight.Heading, P.Render.CameraAltitude,
          P.Render.BallAltitude, P.View.HalfWidth, P.View.LowDetail};
}

SceneState SceneOf(const PresentedFrame& Frame) {
  return {Frame.PosX,         Frame.PosY,      Frame.Heading,  Frame.CameraAltitude,
          Frame.BallAltitude, Frame.HalfWidth, Frame.LowDetail};
}
