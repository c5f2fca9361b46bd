#include "host/window/WholeScale.h"

#include <algorithm>
#include <cstdlib>

WholeScale WholeScaleFor(int AreaWidth, int AreaHeight, int Width, int Height, bool SquarePixels) {
  // The pixel shape Y / X wanted, as a fraction: a picture of any size fills
  // the 4:3 shape, so its pixels are 3 Width / 4 Height times taller than wide.
  const long long Tall = SquarePixels ? 1 : 3LL * Width;
  const long long Wide = SquarePixels ? 1 : 4LL * Height;
  const int MostX = std::max(1, AreaWidth / Width);
  const int MostY = std::max(1, AreaHeight / Height);
  WholeScale Best;
  long long BestMiss = -1;  // |Y Wide - X Tall|, over X Wide the relative miss
  for (int X = 1; X <= MostX; ++X)
    for (int Y = 1; Y <= MostY; ++Y) {
      const long long Miss = std::llabs(Y * Wide - X * Tall);
      // Miss / X against BestMiss / Best.X, in whole numbers.
      const long long Nearer = Miss * Best.X - BestMiss * X;
      if (BestMiss < 0 || Nearer < 0 || (Nearer == 0 && X * Y > Best.X * Best.Y)) {
        Best = {X, Y};
        BestMiss = Miss;
      }
    }
  return Best;
}
