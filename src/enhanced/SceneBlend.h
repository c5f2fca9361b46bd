// Pictures between two ticks: the scene of one tick carried part of the way
// toward the next. The weight is an exact fraction, so that a blend gives
// the same scene, and the same picture, on every machine.
#pragma once

#include "enhanced/SceneState.h"

// The weight of the later tick in 65536ths: 0 is the earlier tick's scene,
// BlendOne the later one's.
constexpr U32 BlendOne = 65536;

// The scene Weight of the way from From to To (Weight clamped to BlendOne).
// The camera moves the short way round the 32-bit wrap of the position and
// turns the short way round the circle of 2048 angle units (so across 0
// and across the 16-bit wrap alike); the camera's and the ball's altitudes,
// the ball's bob being part of its altitude, go in a straight line; the
// window and the detail level, having no values between, are the later
// tick's as soon as the weight leaves 0. At the ends the scene is the
// tick's own: From itself at 0, To at BlendOne.
SceneState BlendScenes(const SceneState& From, const SceneState& To, U32 Weight);
