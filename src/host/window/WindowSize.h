// The first size of the window: what was asked for (a scale of 320 x 240,
// or the size remembered from the last run), shrunk to fit the desktop's
// usable area with room for the frame a window manager adds.
#pragma once

struct Extent {
  int Width = 0;
  int Height = 0;
  bool operator==(const Extent&) const = default;
};

// Room left for a window manager's title bar and borders.
constexpr Extent FrameRoom{16, 40};

// The largest scale from 1 to Scale whose window of Scale times 320 x
// PictureHeight fits in Usable (1 when none does).
int FittingScale(int Scale, int PictureHeight, Extent Usable);

// Size shrunk to fit in Usable, at least Minimum in each direction.
Extent FittingSize(Extent Size, Extent Minimum, Extent Usable);
