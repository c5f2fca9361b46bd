#include "world/BallSprite.h"

#include <cmath>

double BallLight(double X, double Y) {
  double Z = (1.0 - Y * Y) - X * X;
  if (Z < 0.0) return -1.0;
  Z = std::sqrt(Z);
  // Diffuse light from the viewer, plus the positive part of a highlight
  // toward the light (-2, 0, 1), above and in front.
  double D = 0.4 * Z;
  const double RX = 2.0 * X * Z;
  const double RZ = 2.0 * Z * Z - 1.0;
  const double S = 0.3 * (RZ - 2.0 * RX);
  if (S > 0.0) D += S;
  if (D < 0.0) D = 0.0;
  if (D > 1.0) D = 1.0;
  return D;
}

I16 BallShade(double X, double Y) {
  const double D = BallLight(X, Y);
  if (D < 0.0) return -1;
  return static_cast<I16>(191 - static_cast<int>(std::nearbyint(48.0 * (1.0 - D))));
}

void BuildBallSprite(TableSet& Tables) {
  for (int I = -BallReach; I <= BallReach; ++I)
    for (int J = -BallReach; J <= BallReach; ++J)
      Tables.BallSprite[static_cast<std::size_t>(I + BallReach)]
                       [static_cast<std::size_t>(J + BallReach)] = BallShade(I / 15.5, J / 15.5);
}
