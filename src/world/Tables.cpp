/*
 * Fills integer lookup tables from double-precision formulas; the builders share no intermediate
 * results, so each may run at any time before its table is read.
 */
#include "world/Tables.h"

#include <cmath>
#include <numbers>

namespace {

// Round to nearest, halves to even. No entry lies near a half, so any
// double-precision evaluation gives the same tables.
I32 RoundToInt(double Value) { return static_cast<I32>(std::nearbyint(Value)); }

}  // namespace

void BuildTrigTables(TableSet& Tables) {
  for (int I = 0; I < TrigEntries; ++I) {
    const double Angle = (2.0 * I) * std::numbers::pi / TrigEntries;
    // Scaled by 65536: a quarter turn, entry 512, gives cosine 0 and sine 65536.
    Tables.CosTable[static_cast<std::size_t>(I)] = RoundToInt(std::cos(Angle) * 65536.0);
    Tables.SinTable[static_cast<std::size_t>(I)] = RoundToInt(std::sin(Angle) * 65536.0);
  }
}

void BuildSkyDistances(TableSet& Tables) {
  // The divisor falls from 110 to 11, never zero: 18182 at row 0, 181818 at row 99.
  for (int R = 0; R < SkyRows; ++R)
    Tables.SkyDistance[static_cast<std::size_t>(R)] = RoundToInt(2000000.0 / (110 - R));
}

void BuildShadeDisc(TableSet& Tables) {
  for (int I = -ShadowReach; I <= ShadowReach; ++I)
    for (int J = -ShadowReach; J <= ShadowReach; ++J) {
      const double X = I / 3.5;
      const double Y = J / 3.5;
      I32 V = RoundToInt(64.0 * std::sqrt(X * X + Y * Y));
      // Corners lie beyond the radius: I = J = 3 gives 78, capped to 63.
      if (V > 63) V = 63;
      Tables.ShadeDisc[static_cast<std::size_t>(I + ShadowReach)]
                      [static_cast<std::size_t>(J + ShadowReach)] = static_cast<I16>(V);
    }
}
