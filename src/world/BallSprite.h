// The image of a lit sphere, 31 pixels across, drawn once at start-up.
#pragma once

#include "state/Program.h"

// The light on the sphere at the surface normal (X, Y, Z): X down the rows
// and Y along the columns, in radii from the centre, Z toward the viewer;
// 0 to 1, or -1 off the sphere. The enhanced ball is shaded by it.
double BallLight(double X, double Y);
// Its palette entry, 191 lit to 143 unlit; -1 off the sphere.
I16 BallShade(double X, double Y);

void BuildBallSprite(TableSet& Tables);
