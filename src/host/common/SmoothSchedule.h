// When a host that draws smooth motion runs its ticks and draws its
// pictures. The ticks keep the simulation's rate, due at whole periods
// from one origin on a clock that never goes back; between them the host
// draws a picture for each refresh of its display, blended between the
// last two ticks by the time of that refresh, so that pictures lag one
// tick and move evenly at the display's own rate. Pure logic: the host
// reads the clock and the display's refreshes and does what it is told,
// in the one loop between two ticks that the window and the page share
// (DrawUntilTick).
#pragma once

#include "base/Arithmetic.h"

class SmoothSchedule {
 public:
  // A blend weight of 65536ths of the way to the later tick.
  static constexpr U32 WeightOne = 65536;
  // A tick due more than this many periods ago starts the ticks again from
  // now (after a pause, or a stall of the machine) instead of rushing
  // through the ticks missed.
  static constexpr int MostBehind = 2;

  // Fps ticks a second (at least 1), the first due at Start (nanoseconds).
  SmoothSchedule(int Fps, I64 Start);

  struct Step {
    bool Tick = false;  // run the next tick now
    bool Draw = false;  // else draw the picture for the refresh, at Weight
    U32 Weight = 0;     // of the later of the last two ticks, 0 to WeightOne
    I64 Until = 0;      // neither: wait until then (the next tick)
  };

  // What to do at Now, the display's next refresh being at Refresh and the
  // picture Shown (false for a hidden or minimised window). A tick due
  // goes first, and so does one due by the refresh: pictures never hold a
  // tick back, and a machine that cannot keep up draws fewer of them. A
  // hidden window draws nothing and its ticks go on at their rate, as the
  // exact picture's do. A Tick step counts the tick as run.
  Step Next(I64 Now, I64 Refresh, bool Shown);

  I64 TickDue() const;
  U32 Ticks() const { return Count; }

 private:
  int Fps;
  I64 Origin;        // tick Since is due Since / Fps seconds after Origin
  U32 Since = 0;     // ticks since Origin
  U32 Count = 0;     // ticks run
  I64 LastTick = 0;  // when the last tick was due
};

// What the loop between two ticks asks of a host drawing smooth motion.
class SmoothHost {
 public:
  struct Moment {
    I64 Now = 0;        // the clock, in nanoseconds
    I64 Refresh = 0;    // the display's next refresh, not before Now
    bool Shown = true;  // false for a hidden or minimised picture
  };
  // The moment the schedule is asked at. A host that cannot wait for a
  // given time (a browser page) waits here for its display's next refresh.
  virtual Moment Look() = 0;
  // Waits until When (the refresh to draw for, or the next tick).
  virtual void WaitUntil(I64 When) = 0;
  // Draws the picture Weight of the way between the last two ticks.
  virtual void DrawBetween(U32 Weight) = 0;

 protected:
  ~SmoothHost() = default;
};

// Draws the pictures after the last tick, each at its refresh, and returns
// when the next tick is due, counted as run: the frame loop then runs it.
void DrawUntilTick(SmoothSchedule& Schedule, SmoothHost& Host);
