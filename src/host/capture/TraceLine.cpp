/*
 * Formats a frame's numbers and two checksums as name=value fields on one line.
 */
#include "host/capture/TraceLine.h"

#include <cinttypes>
#include <cstdio>

#include "host/capture/Crc.h"

std::string TraceLine(const PresentedFrame& Frame) {
  // With each number at its widest the line takes 133 characters, which fits with its NUL.
  char Line[160];
  std::snprintf(Line, sizeof Line,
                "frame=%" PRIu32 " heading=%d posx=%" PRId32 " posy=%" PRId32
                " camera=%d ball=%d fb=%08" PRIX32 " video=%08" PRIX32,
                Frame.Number, Frame.Heading, Frame.PosX, Frame.PosY, Frame.CameraAltitude,
                Frame.BallAltitude, Crc32(Frame.FrameBuffer, ScreenBytes),
                Crc32(Frame.VideoMemory, ScreenBytes));
  return Line;
}
