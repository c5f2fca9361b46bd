// Sampling the maps and projecting heights.
#include <gtest/gtest.h>

#include "TestWorld.h"
#include "render/Sampling.h"

namespace {

// Builds a 16.16 coordinate: Fixed(70, 0x8000) is 0x468000, or 70.5. The shift is done unsigned,
// and Fraction must stay below 0x10000 or it would spill into the whole part.
constexpr I32 Fixed(int Whole, U32 Fraction = 0) {
  return static_cast<I32>((static_cast<U32>(Whole) << 16) | Fraction);
}

// A map holding Value everywhere but the four neighbours of cell (Row,
// Column), which are set as given.
struct Neighbours {
  Neighbours(int Row, int Column, U8 Left, U8 Right, U8 Up, U8 Down, U8 Own = 250) {
    // The index is 16 bits wide, so the neighbours of a border cell wrap around the 65536-byte map
    // instead of leaving it.
    const U16 I = static_cast<U16>(Row * 256 + Column);
    Map[I] = Own;  // never read
    Map[SubU16(I, 1)] = Left;
    Map[AddU16(I, 1)] = Right;
    Map[SubU16(I, 256)] = Up;
    Map[AddU16(I, 256)] = Down;
  }
  std::vector<U8> Map = std::vector<U8>(MapBytes, 0);
};

}  // namespace

TEST(AxisBlend, FloorOfTheHalvedFraction) {
  struct Case {
    I32 A, B, F, Result;
  };
  // The fraction is halved first, so 0xFFFF weighs 32767/32768: 10 to 20 gives 10 + floor(9.9997)
  // = 19, while 20 to 10 gives 20 + floor(-9.9997) = 10. A fraction of 1 halves to 0 and leaves A
  // unchanged.
  const Case Cases[] = {{10, 20, 0, 10},      {10, 20, 0xFFFF, 19}, {20, 10, 0xFFFF, 10},
                        {0, 100, 0x8000, 50}, {100, 0, 0x8000, 50}, {0, 255, 1, 0},
                        {255, 0, 2, 254},     {7, 7, 0x1234, 7}};
  for (const Case& C : Cases)
    EXPECT_EQ(AxisBlend(C.A, C.B, C.F), C.Result) << C.A << "->" << C.B << " at " << C.F;
}

TEST(TerrainHeight, BlendsOnlyTheFourNeighbours) {
  struct Case {
    U8 Left, Right, Up, Down;
    U32 FX, FY;
    I16 Terrain, Slice;
  };
  // FX blends Left to Right, FY blends Up to Down, and S is the sum of both blends. For S = 21,
  // TerrainHeight halves before negating, -(21 / 2) = -10, while SliceHeight rounds -10.5 down to
  // -11.
  const Case Cases[] = {
      {100, 100, 100, 100, 0x1234, 0xFEDC, -100, -100},  // equal neighbours, any fraction
      {10, 0, 11, 0, 0, 0, -10, -11},                    // S = 21: the halvings differ
      {0, 100, 0, 0, 0x8000, 0, -25, -25},               // S = 50
  };
  for (const Case& C : Cases) {
    Neighbours N(40, 70, C.Left, C.Right, C.Up, C.Down);
    // The samplers take X, the column, first; Neighbours takes the row first.
    EXPECT_EQ(TerrainHeight(N.Map.data(), Fixed(70, C.FX), Fixed(40, C.FY)), C.Terrain);
    EXPECT_EQ(SliceHeight(N.Map.data(), Fixed(70, C.FX), Fixed(40, C.FY)), C.Slice);
  }
}

TEST(TerrainHeight, TheIndexWrapsNotTheColumn) {
  // Column 0 of row 0 reads 65535 (row 255, column 255), 1, 65280 and 256.
  Neighbours Corner(0, 0, 40, 80, 100, 200);
  EXPECT_EQ(TerrainHeight(Corner.Map.data(), 0x8000, 0x8000), -105);  // (60 + 150) / 2
  // Column 255 of row 7: the right neighbour is row 8, column 0.
  Neighbours Edge(7, 255, 0, 100, 0, 0);
  // Cell 7 * 256 + 255 is 2047, so its right neighbour is 2048. This checks the map itself before
  // the sampler is judged by it: halfway from 0 to 100 is 50, and half of that, negated, is -25.
  EXPECT_EQ(Edge.Map[2048], 100);
  EXPECT_EQ(TerrainHeight(Edge.Map.data(), Fixed(255, 0x8000), Fixed(7)), -25);
}

TEST(TerrainHeight, CoordinatesSelectTheCellByBits16To23) {
  StartedProgram S;
  const U8* H = S.P.World.HeightMap;
  EXPECT_EQ(CellIndex(-1, 0), 255) << "X = -1/65536 is column 255";
  EXPECT_EQ(CellIndex(0, -1), 0xFF00);
  // -1 is 0xFFFFFFFF and Fixed(255, 0xFFFF) is 0x00FFFFFF: they differ only in the top byte.
  EXPECT_EQ(TerrainHeight(H, -1, Fixed(3)), TerrainHeight(H, Fixed(255, 0xFFFF), Fixed(3)));
  EXPECT_EQ(TerrainHeight(H, Fixed(256, 0x100), Fixed(3)), TerrainHeight(H, 0x100, Fixed(3)));
  EXPECT_EQ(TerrainHeight(H, Fixed(0x7F12, 0x100), Fixed(3)),
            TerrainHeight(H, Fixed(0x12, 0x100), Fixed(3)))
      << "bits 24 to 31 are ignored";
  // Fractions 2k and 2k + 1 blend alike in every sampler.
  for (U32 F : {0u, 0x1234u, 0x8000u, 0xFFFEu}) {
    // Each F is even, so X + 1 and Y + 1 change only the lowest fraction bit and never carry into
    // the next cell.
    const I32 X = Fixed(17, F);
    const I32 Y = Fixed(99, F);
    EXPECT_EQ(TerrainHeight(H, X, Y), TerrainHeight(H, X + 1, Y + 1));
    EXPECT_EQ(SliceHeight(H, X, Y), SliceHeight(H, X + 1, Y + 1));
    EXPECT_EQ(TerrainColour(S.P.World.ColourMap, X, Y),
              TerrainColour(S.P.World.ColourMap, X + 1, Y + 1));
  }
}

TEST(TerrainColour, EightFractionBits) {
  Neighbours A(9, 9, 60, 70, 64, 64);
  // The result is the colour times 256: 60 to 70 at one half is 65, the mean with 64 is 64.5, and
  // 64.5 * 256 = 16512.
  EXPECT_EQ(TerrainColour(A.Map.data(), Fixed(9, 0x8000), Fixed(9)), 16512);  // colour 64.5
  Neighbours B(9, 9, 0, 67, 20, 20);
  EXPECT_EQ(TerrainColour(B.Map.data(), Fixed(9, 0x8000), Fixed(9)), 6848);  // colour 26.75
  Neighbours Falling(9, 9, 67, 0, 20, 20);
  // KX = 17152 + floor(-67 / 128) = 17151: the floor falls toward minus
  // infinity (truncation would give 17152 and 11136).
  EXPECT_EQ(TerrainColour(Falling.Map.data(), Fixed(9, 2), Fixed(9)), 11135);
}

TEST(ProjectRow, AgainstTheCameraAltitude) {
  struct Case {
    I16 Camera, H, Z, Row;
  };
  // The row is 100 + (H - Camera) * 256 / Z, truncated toward zero: -256 / 21 gives -12 and row
  // 88, where a floor would give 87. The last case needs a product wider than 16 bits, 827 * 256 =
  // 211712, and its row is not clamped to the screen.
  const Case Cases[] = {{-150, -100, 256, 150}, {-150, -150, 256, 100}, {-150, -200, 256, 50},
                        {-150, -151, 21, 88},   {-150, -149, 21, 112},  {-827, 0, 21, 10181}};
  for (const Case& C : Cases)
    EXPECT_EQ(ProjectRow(C.Camera, C.H, C.Z), C.Row) << C.Camera << " " << C.H << " " << C.Z;
}
