// How close a picture comes to a finer rendering of the same scene, and how
// smooth it is: the figures the enhanced picture is held to, shared by its
// test and by the tool that measures any two PNGs.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "base/Arithmetic.h"

struct PictureQuality {
  // The mean difference, in 8-bit levels a channel, from the reference
  // box-filtered to the picture's size, over the pixels where the
  // filtered reference has an edge (a neighbour more than EdgeStep levels
  // away in some channel).
  double EdgeError = 0;
  int EdgePixels = 0;
  // Of the change between neighbouring pixels along the rows of the top
  // tenth (the sky's nearest part), the share made in steps of more than
  // JumpStep levels (summed over the channels): near 1 for flat blocks
  // with hard steps between them, near 0 for a filtered sky.
  double SkyJumps = 0;
  // Distinct colours in the picture.
  std::size_t ColourCount = 0;
};

constexpr int EdgeStep = 32;
constexpr int JumpStep = 12;

// Picture: W x H 0xRRGGBB colours (the top byte ignored); Reference: Scale
// W x Scale H of them.
inline PictureQuality QualityOf(const std::vector<U32>& Picture, const std::vector<U32>& Reference,
                                int W, int H, int Scale) {
  const auto Channel = [](U32 Colour, int C) {
    return static_cast<int>((Colour >> (16 - 8 * C)) & 0xFF);
  };
  const auto At = [W](int X, int Y) {
    return static_cast<std::size_t>(Y) * static_cast<std::size_t>(W) + static_cast<std::size_t>(X);
  };
  // The reference box-filtered, 3 channels a pixel.
  std::vector<double> Filtered(static_cast<std::size_t>(W) * static_cast<std::size_t>(H) * 3);
  const int RW = W * Scale;
  for (int Y = 0; Y < H * Scale; ++Y)
    for (int X = 0; X < RW; ++X)
      for (int C = 0; C < 3; ++C)
        Filtered[At(X / Scale, Y / Scale) * 3 + static_cast<std::size_t>(C)] +=
            Channel(Reference[static_cast<std::size_t>(Y) * static_cast<std::size_t>(RW) +
                              static_cast<std::size_t>(X)],
                    C);
  for (double& V : Filtered) V /= Scale * Scale;
  PictureQuality Q;
  double ErrorSum = 0;
  for (int Y = 0; Y + 1 < H; ++Y)
    for (int X = 0; X + 1 < W; ++X) {
      bool Edge = false;
      for (int C = 0; C < 3; ++C) {
        const double V = Filtered[At(X, Y) * 3 + static_cast<std::size_t>(C)];
        Edge = Edge ||
               std::abs(Filtered[At(X + 1, Y) * 3 + static_cast<std::size_t>(C)] - V) > EdgeStep ||
               std::abs(Filtered[At(X, Y + 1) * 3 + static_cast<std::size_t>(C)] - V) > EdgeStep;
      }
      if (!Edge) continue;
      ++Q.EdgePixels;
      for (int C = 0; C < 3; ++C)
        ErrorSum += std::abs(Channel(Picture[At(X, Y)], C) -
                             Filtered[At(X, Y) * 3 + static_cast<std::size_t>(C)]) /
                    3;
    }
  Q.EdgeError = Q.EdgePixels > 0 ? ErrorSum / Q.EdgePixels : 0;
  double Change = 0, Jumps = 0;
  for (int Y = 0; Y < H / 10; ++Y)
    for (int X = 0; X + 1 < W; ++X) {
      int Step = 0;
      for (int C = 0; C < 3; ++C)
        Step += std::abs(Channel(Picture[At(X + 1, Y)], C) - Channel(Picture[At(X, Y)], C));
      Change += Step;
      if (Step > JumpStep) Jumps += Step;
    }
  Q.SkyJumps = Change > 0 ? Jumps / Change : 0;
  std::vector<U32> Colours(Picture);
  for (U32& C : Colours) C &= 0xFFFFFFu;
  std::sort(Colours.begin(), Colours.end());
  Q.ColourCount =
      static_cast<std::size_t>(std::unique(Colours.begin(), Colours.end()) - Colours.begin());
  return Q;
}
