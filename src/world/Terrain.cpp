#include "world/Terrain.h"

#include "state/RuntimeError.h"

namespace {

// Cell (Row, Column) of a map; both wrap modulo 256, so the map is a torus.
U8& Cell(U8* Map, int Row, int Column) { return Map[((Row & 255) << 8) | (Column & 255)]; }

void WriteProgressDot(Program& P) {
  int Error = P.Machine.WriteStandardOutput(".", 1);
  if (Error != 0) RunTimeError(P, Error, Location::ProgressDot);
}

}  // namespace

U16 RandomBelow(WorldMaps& World, U16 N) {
  World.RandomSeed = World.RandomSeed * 134775813u + 1u;
  // The upper 16 bits of the 48-bit product: always below N.
  return static_cast<U16>((static_cast<U64>(World.RandomSeed) * N) >> 32);
}

I16 Displace(WorldMaps& World, I16 Value, I16 Range) {
  int Draw = RandomBelow(World, static_cast<U16>(2 * Range + 1));
  int T = Value + Draw - Range;
  if (T < 0) T = 0;
  if (T > 255) T = 255;
  return static_cast<I16>(T);
}

void SubdivideLevel(WorldMaps& World, U8* Map, int S) {
  const int Half = S / 2;
  const auto CentreRange = static_cast<I16>(3 * S);
  const auto EdgeRange = static_cast<I16>((3 * S * 100) / 114);
  // Columns outside, rows inside: the order of the random draws.
  for (int X = 0; X <= 256 - S; X += S) {
    for (int Y = 0; Y <= 256 - S; Y += S) {
      const int X2 = (X + S) & 255;
      const int Y2 = (Y + S) & 255;
      const int Q00 = Cell(Map, Y, X);
      const int Q01 = Cell(Map, Y, X2);
      const int Q10 = Cell(Map, Y2, X);
      const int Q11 = Cell(Map, Y2, X2);
      Cell(Map, Y + Half, X + Half) = static_cast<U8>(
          Displace(World, static_cast<I16>((Q00 + Q01 + Q10 + Q11 + 2) / 4), CentreRange));
      Cell(Map, Y + Half, X2) =
          static_cast<U8>(Displace(World, static_cast<I16>((Q01 + Q11 + 1) / 2), EdgeRange));
      Cell(Map, Y2, X + Half) =
          static_cast<U8>(Displace(World, static_cast<I16>((Q10 + Q11 + 1) / 2), EdgeRange));
    }
  }
}

void SmoothTerrain(U8* Map) {
  // In place: the wrap makes column 255 and row 255 read cells this pass
  // has already updated.
  for (int Y = 0; Y < 256; ++Y)
    for (int X = 0; X < 256; ++X)
      Cell(Map, Y, X) = static_cast<U8>((Cell(Map, Y, X) + Cell(Map, Y, X + 1) +
                                         Cell(Map, Y + 1, X) + Cell(Map, Y + 1, X + 1) + 2) >>
                                        2);
}

void GenerateTerrain(Program& P, U8* Map) {
  // The corner is the only cell set before the first level; every other
  // cell is written once, by a level, before any level reads it.
  Cell(Map, 0, 0) = 128;
  for (int S = 256; S > 1; S /= 2) {
    WriteProgressDot(P);
    SubdivideLevel(P.World, Map, S);
  }
  for (int Pass = 0; Pass < 4; ++Pass) {
    WriteProgressDot(P);
    SmoothTerrain(Map);
  }
}

void BuildColourMap(Program& P) {
  const U8* H = P.World.HeightMap;
  U8* K = P.World.ColourMap;
  for (int R = 0; R < 256; ++R)
    for (int C = 0; C < 256; ++C) {
      // Signed 16-bit, only the low 8 bits stored: a step outside the
      // range wraps.
      const int Step = H[(R << 8) | C] - H[(R << 8) | ((C - 1) & 255)];
      K[(R << 8) | C] = static_cast<U8>((Step * 2 + 64) & 255);
    }
}
