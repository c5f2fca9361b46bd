// Which pictures of a film at its own rate fall between which ticks of a
// flight at its rate: picture K is shown K / Rate seconds into the film,
// tick T (from 1) is due (T - 1) / Fps seconds into the flight. Integer
// arithmetic, so that a film is the same on every run and machine.
#pragma once

#include "base/Arithmetic.h"

struct FilmSpan {
  I64 First = 0;  // the first picture shown while tick Tick is the latest
  I64 End = 0;    // one past the last
};

// The pictures from tick Tick's time until the next tick's.
inline FilmSpan FilmPicturesOfTick(U32 Tick, int Fps, int Rate) {
  auto Before = [&](I64 Ticks) { return (Ticks * Rate + Fps - 1) / Fps; };
  return {Before(I64{Tick} - 1), Before(I64{Tick})};
}

// How far picture Picture, of those of tick Tick, lies from that tick's
// time toward the next tick's, in 65536ths.
inline U32 FilmBlendWeight(I64 Picture, U32 Tick, int Fps, int Rate) {
  return static_cast<U32>((Picture * Fps - (I64{Tick} - 1) * Rate) * 65536 / Rate);
}
