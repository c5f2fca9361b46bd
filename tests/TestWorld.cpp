/*
 * Points a program's maps and frame buffer at the fixture's own storage and builds its tables,
 * without running start-up.
 */
#include "TestWorld.h"

#include "world/BallSprite.h"
#include "world/Tables.h"

BareProgram::BareProgram() : P(Machine) {
  P.World.HeightMap = Heights.data();
  P.World.ColourMap = Colours.data();
  P.View.FrameBuffer = Frame.data();
  P.View.HalfWidth = ScreenWidth / 2;
  BuildTrigTables(P.Tables);
  BuildSkyDistances(P.Tables);
  BuildShadeDisc(P.Tables);
  BuildBallSprite(P.Tables);
}
