/*
 * Turns each sample along a map segment into a screen row and a fogged colour, then fills downward
 * from the row the previous slice left. The column arrays carry that state between calls, so
 * ResetColumns must run first and slices must come far to near, nearer spans overwriting farther
 * ones.
 */
#include "render/Slice.h"

#include "render/Sampling.h"

namespace {

// Stores a pixel pair as one 16-bit word, left pixel first in memory.
inline void StorePair(U8* Pixels, U16 Pair) {
  Pixels[0] = static_cast<U8>(Pair);
  Pixels[1] = static_cast<U8>(Pair >> 8);
}

}  // namespace

void DrawSlice(Program& P, I32 LX, I32 LY, I32 RX, I32 RY, I16 Z) {
  const U8* HeightMap = P.World.HeightMap;
  const U8* ColourMap = P.World.ColourMap;
  const I16 CameraAltitude = P.Render.CameraAltitude;
  const bool LowDetail = P.View.LowDetail;
  U8* FrameBuffer = P.View.FrameBuffer;
  I16* ColumnTop = P.Render.ColumnTop.data();
  U16* ColumnColour = P.Render.ColumnColour.data();

  const int N = LowDetail ? 80 : 160;
  const I32 StepX = Sub32(RX, LX) / N;
  const I32 StepY = Sub32(RY, LY) / N;
  I32 X = Add32(LX, StepX / 2);
  I32 Y = Add32(LY, StepY / 2);
  // The fog lowers every colour of the slice by 4 z, as unsigned 16 bits.
  const U16 Fog = static_cast<U16>(4 * Z);

  for (int I = 0; I < N; ++I) {
    I16 Row = ProjectRow(CameraAltitude, SliceHeight(HeightMap, X, Y), Z);
    const U16 C = TerrainColour(ColourMap, X, Y);
    const U16 F = C < Fog ? U16{0} : static_cast<U16>(C - Fog);
    X = Add32(X, StepX);
    Y = Add32(Y, StepY);
    // Clamping keeps this span, and the next one starting here, inside the frame buffer.
    if (Row < 0) Row = 0;
    if (Row > ScreenHeight) Row = ScreenHeight;

    const I16 T = ColumnTop[2 * I];
    const U16 Previous = ColumnColour[2 * I];
    if (Row > T) {
      const I16 Rows = static_cast<I16>(Row - T);
      // From row 120 to 124 and colour 16384 to 17408 the step is 256: the last row gets 17152,
      // and 17408 opens the next slice's span.
      const I16 Step = static_cast<I16>(static_cast<I16>(SubU16(F, Previous)) / Rows);
      U16 V = Previous;
      U8* Pixel = FrameBuffer + T * ScreenWidth + (LowDetail ? 4 * I : 2 * I);
      for (int Y0 = T; Y0 < Row; ++Y0) {
        const U16 Pair = PixelPair(V);
        StorePair(Pixel, Pair);
        if (LowDetail) StorePair(Pixel + 2, Pair);
        V = AddU16(V, static_cast<U16>(Step));
        Pixel += ScreenWidth;
      }
    }
    // Stored even when nothing was painted, so ground that rises lets the next slice start higher.
    ColumnTop[2 * I] = Row;
    ColumnColour[2 * I] = F;
  }
}
