// The image of a lit sphere, 31 pixels across, drawn once at start-up.
#pragma once

#include "shell/Program.h"

void BuildBallSprite(TableSet& Tables);
