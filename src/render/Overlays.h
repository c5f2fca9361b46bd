// The overlays of a frame: the ball's shadow, stamped into the colour map
// for the length of the slice pass; the ball; the caption.
#pragma once

#include <string_view>

#include "state/Program.h"

// The caption: a length byte, then the character codes.
constexpr std::string_view Caption{"\x04Pelk", 5};
// The palette entry of its strokes.
constexpr U8 CaptionColour = 63;

// Saves the 7 x 7 colour-map cells around the cell holding (X, Y) into
// ShadowSave slot Slot (1 to 10) and darkens them by ShadeDisc.
void StampShadow(Program& P, U16 Slot, I32 X, I32 Y);
// Writes the bytes of slot Slot back to the same cells.
void RestoreShadow(Program& P, U16 Slot, I32 X, I32 Y);

// Moves the ball toward its hovering height over (BallX, BallY), with its
// bob, and paints it at the centre column.
void DrawBall(Program& P, I32 BallX, I32 BallY);

// Paints Text (length byte first) into the bottom-right corner. A character
// of code c shows the glyph of code c - 1.
void DrawCaption(Program& P, std::string_view Text = Caption);
