#include "shell/Startup.h"

#include <algorithm>

#include "render/Frame.h"
#include "render/RenderPath.h"
#include "shell/Display.h"
#include "shell/FlightControls.h"
#include "shell/MapMemory.h"
#include "world/BallSprite.h"
#include "world/Tables.h"
#include "world/Terrain.h"

void StartTextPhase(Program& P) {
  // All text output (the memory failures, the dots, the frame buffer's
  // failure) comes before the display leaves text mode.
  AllocateMaps(P);
  BuildSkyDistances(P.Tables);
  BuildBallSprite(P.Tables);
  P.World.HeightMap = P.Memory.HeightBlockA.Bytes;
  P.World.ColourMap = P.Memory.ColourBlockA.Bytes;
  if (P.Choice.Heights) {
    std::copy_n(P.Choice.Heights, MapBytes, P.World.HeightMap);
  } else {
    P.World.RandomSeed = P.Choice.Seed;
    GenerateTerrain(P, P.World.HeightMap);
  }
  // Not cleared: every frame rewrites all of it before it is shown.
  P.View.FrameBuffer = AllocateBlock(P, ScreenBytes, Location::FrameBuffer).Bytes;
}

void FillColourMap(Program& P) {
  if (P.Choice.Colours)
    std::copy_n(P.Choice.Colours, MapBytes, P.World.ColourMap);
  else
    BuildColourMap(P);
}

void StartGraphicsPhase(Program& P) {
  P.Machine.SetVideoMode(GraphicsMode);
  LoadPalette(P);
  // The colour map needs the finished height map.
  FillColourMap(P);
  BuildTrigTables(P.Tables);

  FlightState& F = P.Flight;
  F.PosX = 0;
  F.PosY = 0;
  F.TurnRate = 0;
  F.Speed = 15;
  P.Controls.LastKey = 0;
  F.Heading = 64;
  P.Controls.MousePresent = P.Machine.ResetMouse();
  // Far above the highest ground: camera and ball settle over the first
  // frames.
  P.Render.CameraAltitude = -1000;
  P.Render.BallAltitude = -1000;
  BuildShadeDisc(P.Tables);
  P.View.HalfWidth = ScreenWidth / 2;
  P.View.LowDetail = false;
}

void StartUp(Program& P) {
  StartTextPhase(P);
  StartGraphicsPhase(P);
}

bool RunFrame(Program& P) { return RunFrameWith(ChosenKernels(), P); }

bool RunFrameWith(const RenderKernels& Kernels, Program& P) {
  FlightState& F = P.Flight;
  ++P.FrameNumber;
  P.Machine.BeginFrame(P.FrameNumber);
  F.Heading = Add16(F.Heading, F.TurnRate);
  RenderFrameWith(Kernels, P, F.PosX, F.PosY, F.Heading);
  const RenderState& R = P.Render;
  P.Machine.FramePresented({P.FrameNumber, F.Heading, F.PosX, F.PosY, R.CameraAltitude,
                            R.BallAltitude, R.BallPhase, R.BallX, R.BallY, P.View.HalfWidth,
                            P.View.LowDetail, P.View.FrameBuffer, P.Machine.VideoMemory()});
  MoveCamera(P);
  if (P.Controls.MousePresent != 0) ApplyMouse(P);
  DrainKeyboard(P);
  return P.Controls.LastKey != KeyCode::Escape;
}

void RunFrameLoop(Program& P) {
  while (RunFrame(P)) {
  }
}

void ShutDown(Program& P) { P.Machine.SetVideoMode(TextMode); }

int RunProgram(Program& P) {
  // Shutdown ends the process with exit code 0.
  return ExitCodeOf([&P] {
           StartUp(P);
           RunFrameLoop(P);
           ShutDown(P);
         })
      .value_or(0);
}
