/*
 * Copies each row's centred band to video memory, where columns outside it keep their old pixels.
 */
#include "render/Present.h"

#include <cstring>

void PresentFrame(Program& P) {
  ViewState& V = P.View;
  // Without one full-width copy, narrowing would leave stale picture at the sides.
  const int W = V.PreviousHalfWidth != V.HalfWidth ? ScreenWidth / 2 : V.HalfWidth;
  V.PreviousHalfWidth = V.HalfWidth;
  U8* Video = P.Machine.VideoMemory();
  for (int Y = 0; Y < ScreenHeight; ++Y) {
    const int Offset = Y * ScreenWidth + ScreenWidth / 2 - W;
    std::memcpy(Video + Offset, V.FrameBuffer + Offset, static_cast<std::size_t>(2 * W));
  }
}
