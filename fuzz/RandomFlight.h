// Seeded pseudo-random flight scripts: bursts of frames between keys and
// mouse motion, as a restless pilot would give them. The same seed and
// length give the same script on every machine and in every build.
#pragma once

#include <string>
#include <string_view>

#include "base/Arithmetic.h"

// A script of exactly Frames frames (at least 1) that ends with Esc in the
// last one. Keys are those a pilot has: arrows, "<", ">", "!" and a few
// that do nothing; never Esc before the end, nor a key without a code,
// which would make the run wait for the next keystroke and drop frames.
std::string RandomFlightScript(U64 Seed, U32 Frames);

// A whole number from 0 to High, as the tools take their arguments.
bool ParseWholeNumber(std::string_view Text, U64 High, U64& Value);
