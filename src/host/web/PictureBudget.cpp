#include "host/web/PictureBudget.h"

#include <algorithm>
#include <cmath>

std::pair<int, int> WithinPixels(int Width, int Height, long long MostPixels) {
  const long long Pixels = static_cast<long long>(Width) * Height;
  if (Pixels <= MostPixels) return {Width, Height};
  const double Scale = std::sqrt(static_cast<double>(MostPixels) / static_cast<double>(Pixels));
  // Rounded down, so that the product stays within the budget, also when a
  // side is held at 1.
  const int H = std::max(1, static_cast<int>(Height * Scale));
  const long long W = std::min<long long>(static_cast<long long>(Width * Scale), MostPixels / H);
  return {static_cast<int>(std::max(1LL, W)), H};
}

std::optional<long long> SmallerBudget(long long Pixels, long long Least) {
  const long long Quarter = Pixels / 4;
  if (Quarter < Least) return std::nullopt;
  return Quarter;
}
