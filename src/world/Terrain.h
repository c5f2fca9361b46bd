// The fractal landscape and its slope-shaded colour map.
#pragma once

#include "state/Program.h"

// A value in 0..N-1 (0 when N is 0) from the 32-bit linear congruential
// generator; advances RandomSeed before using it.
U16 RandomBelow(WorldMaps& World, U16 N);

// Value moved by a random amount in -Range..Range, clamped to 0..255.
I16 Displace(WorldMaps& World, I16 Value, I16 Range);

// Random midpoint subdivision and four smoothing passes into Map, writing a
// progress dot at the start of each of the twelve stages.
void GenerateTerrain(Program& P, U8* Map);

// One subdivision level of step size S (256, 128, ..., 2).
void SubdivideLevel(WorldMaps& World, U8* Map, int S);

// One smoothing pass, in place.
void SmoothTerrain(U8* Map);

// One shade per cell from the height step to its left neighbour.
void BuildColourMap(Program& P);
