// The program's skeleton: start-up in its fixed order, the frame loop, and
// the return to text mode.
#pragma once

#include "state/Program.h"

struct RenderKernels;

// Start-up while the display is still in text mode: the map memory, the sky
// distances, the ball sprite, the terrain (grown from the chosen seed with
// its progress dots, or the loaded heights) and the frame buffer. Every failure of start-up happens
// here.
void StartTextPhase(Program& P);
// The colour map of the chosen world: the one loaded with it, or shaded
// from the finished height map.
void FillColourMap(Program& P);
// The rest of start-up, after the switch to graphics: palette, colour map,
// trigonometric tables, flight state, mouse, altitudes, shade disc, window.
void StartGraphicsPhase(Program& P);
// Both phases, in order.
void StartUp(Program& P);

// One iteration of the frame loop: turn, draw and present, move, mouse,
// drain. False once the last key read in the drain was Esc.
bool RunFrame(Program& P);
// The same, drawn with the kernels of a chosen render path.
bool RunFrameWith(const RenderKernels& Kernels, Program& P);
// Runs frames until the last key read in a frame's drain is Esc.
void RunFrameLoop(Program& P);
void ShutDown(Program& P);

// The whole run, to the exit code with which it ends the process.
int RunProgram(Program& P);
