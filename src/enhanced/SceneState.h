// What a second view of a tick needs of the program: the camera, the ball,
// the refreshed window and the detail level, as the exact frame of that tick
// left them. Plain values only, so that two of them can later be blended for
// pictures between ticks; everything derived from them is worked out by the
// enhanced renderer itself.
#pragma once

#include "state/Program.h"

struct SceneState {
  I32 PosX = 0;  // Fixed16
  I32 PosY = 0;  // Fixed16
  I16 Heading = 0;
  I16 CameraAltitude = 0;  // negative height units
  I16 BallAltitude = 0;    // negative height units, its bob included
  I16 HalfWidth = 160;     // of the refreshed window, in 320ths of the width
  bool LowDetail = false;
};

// The scene of the tick whose exact frame P has just drawn (call it once
// RenderFrame has returned and before the camera moves, as the presentation
// sees it).
SceneState SceneOf(const Program& P);
// The same scene, as the host learns it of a presented frame.
SceneState SceneOf(const PresentedFrame& Frame);
