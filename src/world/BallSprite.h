// The image of a lit sphere, 31 pixels across, drawn once at start-up.
#pragma once

#include "state/Program.h"

// The colour of the lit sphere at the surface normal (X, Y, Z): X down the
// rows and Y along the columns, in radii from the centre, Z toward the
// viewer; -1 off the sphere. The enhanced ball is shaded by it too.
I16 BallShade(double X, double Y);

void BuildBallSprite(TableSet& Tables);
