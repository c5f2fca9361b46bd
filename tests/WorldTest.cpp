// World building: the landscape, its colour map, the tables and the ball.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "TestWorld.h"
#include "world/BallSprite.h"
#include "world/Tables.h"
#include "world/Terrain.h"

namespace {

// Builds the world's data step by step and compares it with known numbers. The landscape tests
// climb from single random draws through one displaced height and one subdivision level to the
// finished map, whose slopes then give the colours. Because the generator's state passes from draw
// to draw, the order of calls decides every later value. Large maps are held to their extremes,
// sum and checksum, while small tables are compared entry by entry.
struct MapFigures {
  int Lowest;
  int Highest;
  long Sum;
};

MapFigures Figures(const U8* Map) {
  const auto [Low, High] = std::minmax_element(Map, Map + MapBytes);
  // The start value 0L makes the addition run in long; a start value of type U8 would wrap at 256.
  return {*Low, *High, std::accumulate(Map, Map + MapBytes, 0L)};
}

// Returns int so that a failure prints a plain number and not a character. Nothing is wrapped or
// checked: row and column must be 0 to 255.
int Cell(const U8* Map, int Row, int Column) { return Map[Row * 256 + Column]; }

}  // namespace

TEST(RandomBelow, FirstDrawsFromTheStartState) {
  WorldMaps World;
  struct Draw {
    U16 N;
    U16 Result;
    U32 State;
  };
  // The rows must stay in this order, as each draw starts from the state the last one left. The
  // results fit N * State / 2^32 rounded down, with the state after the draw: 1347 * 0x08088406 /
  // 2^32 is 42.27, giving 42.
  for (const Draw& D :
       {Draw{1537, 0, 1}, Draw{1347, 42, 0x08088406}, Draw{1347, 1159, 0xDC6DAC1F}}) {
    EXPECT_EQ(RandomBelow(World, D.N), D.Result);
    EXPECT_EQ(World.RandomSeed, D.State);
  }
  EXPECT_EQ(RandomBelow(World, 0), 0) << "a range of 0 gives 0 and still advances";
  EXPECT_NE(World.RandomSeed, 0xDC6DAC1Fu);
}

// These are the draws of the test above: a spread of 768 goes with the range 1537 = 2 * 768 + 1,
// and 673 with 1347, so the shift can go equally far up and down.
TEST(Displace, ClampsAfterDrawing) {
  WorldMaps World;
  EXPECT_EQ(Displace(World, 128, 768), 0);  // 128 + 0 - 768
  // A clamped height has still used up its draw.
  EXPECT_EQ(World.RandomSeed, 1u);
  EXPECT_EQ(Displace(World, 128, 673), 0);    // 128 + 42 - 673
  EXPECT_EQ(Displace(World, 128, 673), 255);  // 128 + 1159 - 673 = 614
}

TEST(GenerateTerrain, FirstLevelWritesTheCentreAndTheWrappedEdges) {
  BareProgram B;
  // The only height the level starts from: the corners of a square of side 256 all wrap round to
  // this cell.
  B.Height(0, 0) = 128;
  SubdivideLevel(B.P.World, B.Heights.data(), 256);
  EXPECT_EQ(B.Height(128, 128), 0);
  EXPECT_EQ(B.Height(128, 0), 0);
  EXPECT_EQ(B.Height(0, 128), 255);
}

TEST(GenerateTerrain, SubdivisionBeforeSmoothing) {
  BareProgram B;
  std::fill(B.Heights.begin(), B.Heights.end(), U8{0xA5});
  B.Height(0, 0) = 128;
  // Eight levels, from side 256 down to 2, coarse first because finer squares build on heights set
  // before. At three cells a square they write 3 * (1 + 4 + ... + 16384) = 65535 cells, all but
  // the corner set above, so none of the 0xA5 filling may show in the result.
  for (int S = 256; S > 1; S /= 2) SubdivideLevel(B.P.World, B.Heights.data(), S);
  const MapFigures F = Figures(B.Heights.data());
  EXPECT_EQ(F.Lowest, 0);
  EXPECT_EQ(F.Highest, 255);
  EXPECT_EQ(F.Sum, 5414861);
  // The checksum also notices heights that changed places, which the sum cannot.
  EXPECT_EQ(MapCrc(B.Heights.data()), 0xB9CEA8BDu);
}

TEST(GenerateTerrain, FinishedMapWhateverTheMemoryHeld) {
  for (U8 Fill : {U8{0x00}, U8{0xFF}, U8{0x5A}}) {
    // A new program each round, because both the random state and the printed output carry on from
    // earlier calls.
    BareProgram B;
    std::fill(B.Heights.begin(), B.Heights.end(), Fill);
    // No corner is set beforehand here, so the function has to supply the starting height itself.
    GenerateTerrain(B.P, B.Heights.data());
    const U8* H = B.Heights.data();
    const MapFigures F = Figures(H);
    EXPECT_EQ(F.Lowest, 1);
    EXPECT_EQ(F.Highest, 255);
    EXPECT_EQ(F.Sum, 5447237);
    EXPECT_EQ(MapCrc(H), 0x2A880D68u) << "memory filled with " << int{Fill};
    EXPECT_EQ(B.P.World.RandomSeed, 0x49035733u) << "65,535 draws";
    const int FirstRow[] = {116, 110, 105, 101, 99, 99, 99, 99};
    for (int C = 0; C < 8; ++C) EXPECT_EQ(Cell(H, 0, C), FirstRow[C]) << "column " << C;
    EXPECT_EQ(Cell(H, 128, 128), 17);
    EXPECT_EQ(Cell(H, 255, 255), 117);
    EXPECT_EQ(B.Machine.Output, "............") << "twelve dots, no line break";
  }
}

TEST(SmoothTerrain, AveragesEachCellWithItsRightAndLowerNeighbours) {
  // On level ground the rounding must not drift, and the last row and column must not take in a 0
  // from beyond the edge.
  std::vector<U8> Flat(MapBytes, 77);
  SmoothTerrain(Flat.data());
  EXPECT_TRUE(std::all_of(Flat.begin(), Flat.end(), [](U8 V) { return V == 77; }));

  std::vector<U8> Peak(MapBytes, 0);
  Peak[5 * 256 + 5] = 255;
  SmoothTerrain(Peak.data());
  for (int R = 0; R < 256; ++R)
    for (int C = 0; C < 256; ++C) {
      // The peak is the right, lower or diagonal neighbour of three cells and part of its own
      // average: 255 / 4 = 63.75, rounded to 64. An average that read an already smoothed 64 in
      // place of the 255 would come to 16.
      const bool Touched = (R == 4 || R == 5) && (C == 4 || C == 5);
      EXPECT_EQ(Cell(Peak.data(), R, C), Touched ? 64 : 0) << R << "," << C;
    }
}

TEST(BuildColourMap, ShadesBySlopeFromTheLeftNeighbour) {
  StartedProgram S;
  const U8* K = S.P.World.ColourMap;
  const MapFigures F = Figures(K);
  // With a colour of twice the rise plus 64, the range 24 to 106 means slopes from -20 to 21, so
  // nothing wraps on the real map.
  EXPECT_EQ(F.Lowest, 24);
  EXPECT_EQ(F.Highest, 106);
  EXPECT_EQ(MapCrc(K), 0x878F0251u);
  // Follows from the first row of heights: 116 to 110 is a fall of 6, and 64 - 12 = 52.
  const int FirstRow[] = {58, 52, 54, 56, 60, 64, 64, 64};
  for (int C = 0; C < 8; ++C) EXPECT_EQ(Cell(K, 0, C), FirstRow[C]) << "column " << C;
}

TEST(BuildColourMap, StepsOutsideTheRangeWrap) {
  BareProgram B;
  B.Height(3, 9) = 200;  // a rise of 200 from column 8: 464 wraps to 208
  B.Height(3, 11) = 0;   // a fall of 0 from column 10 stays 64
  B.Height(7, 0) = 0;
  B.Height(7, 255) = 100;  // column 0 compares with column 255: -136, stored 120
  BuildColourMap(B.P);
  EXPECT_EQ(B.Colour(3, 9), 208);
  // -336 as a byte is 176.
  EXPECT_EQ(B.Colour(3, 10), static_cast<U8>(-200 * 2 + 64));
  EXPECT_EQ(B.Colour(3, 11), 64);
  // Had column 0 been compared with the end of the row above, which is 0, this would be 64.
  EXPECT_EQ(B.Colour(7, 0), 120);
}

TEST(TrigTables, SampleEntriesAndSums) {
  TableSet T;
  BuildTrigTables(T);
  struct Entry {
    int I;
    I32 Cos;
    I32 Sin;
  };
  // A full turn is 2048 steps and 65536 stands for 1. Entry 1 has the sine 201.06, rounded to 201,
  // while its cosine rounds up to a full 65536.
  for (const Entry& E :
       {Entry{0, 65536, 0}, Entry{1, 65536, 201}, Entry{64, 64277, 12785}, Entry{256, 46341, 46341},
        Entry{511, 201, 65536}, Entry{512, 0, 65536}, Entry{513, -201, 65536},
        Entry{1024, -65536, 0}, Entry{1536, 0, -65536}, Entry{2047, 65536, -201}}) {
    EXPECT_EQ(T.CosTable[static_cast<std::size_t>(E.I)], E.Cos) << "cos " << E.I;
    EXPECT_EQ(T.SinTable[static_cast<std::size_t>(E.I)], E.Sin) << "sin " << E.I;
  }
  // Entries half a turn apart cancel exactly, which rounding always downwards would spoil.
  EXPECT_EQ(std::accumulate(T.CosTable.begin(), T.CosTable.end(), 0L), 0);
  EXPECT_EQ(std::accumulate(T.SinTable.begin(), T.SinTable.end(), 0L), 0);
}

TEST(SkyDistances, SampleRows) {
  TableSet T;
  BuildSkyDistances(T);
  // The distances fit 2000000 / (110 - row), rounded: row 50 gives 2000000 / 60 = 33333.
  const std::pair<int, I32> Rows[] = {{0, 18182},   {1, 18349},   {10, 20000},
                                      {50, 33333},  {60, 40000},  {90, 100000},
                                      {97, 153846}, {98, 166667}, {99, 181818}};
  for (auto [R, D] : Rows) EXPECT_EQ(T.SkyDistance[static_cast<std::size_t>(R)], D) << "row " << R;
  // With less_equal, two equal neighbours count as unsorted, so the distances must strictly grow.
  EXPECT_TRUE(std::is_sorted(T.SkyDistance.begin(), T.SkyDistance.end(), std::less_equal<>()));
}

TEST(ShadeDisc, WholeTable) {
  TableSet T;
  BuildShadeDisc(T);
  // Entries depend only on the squared distance from the middle: 1 gives 18, 2 gives 26, 4 gives
  // 37, and both 13 and 18 give the highest value, 63.
  const I16 Expected[7][7] = {{63, 63, 58, 55, 58, 63, 63}, {63, 52, 41, 37, 41, 52, 63},
                              {58, 41, 26, 18, 26, 41, 58}, {55, 37, 18, 0, 18, 37, 55},
                              {58, 41, 26, 18, 26, 41, 58}, {63, 52, 41, 37, 41, 52, 63},
                              {63, 63, 58, 55, 58, 63, 63}};
  for (std::size_t I = 0; I < 7; ++I)
    for (std::size_t J = 0; J < 7; ++J)
      EXPECT_EQ(T.ShadeDisc[I][J], Expected[I][J]) << int(I) - 3 << "," << int(J) - 3;
}

class BallSpriteTest : public ::testing::Test {
 protected:
  void SetUp() override { BuildBallSprite(T); }
  I16 At(int I, int J) const {
    return T.BallSprite[static_cast<std::size_t>(I + 15)][static_cast<std::size_t>(J + 15)];
  }
  TableSet T;
};

TEST_F(BallSpriteTest, OutlineAndBrightness) {
  int Opaque = 0;
  int Brightest = 0;
  I16 Low = 999;
  I16 High = -999;
  for (int I = -15; I <= 15; ++I)
    for (int J = -15; J <= 15; ++J) {
      const I16 E = At(I, J);
      // The limit is 240, not 15 * 15 = 225, so the outermost rows keep seven cells: 225 + 9 = 234
      // is inside, 225 + 16 = 241 is not.
      EXPECT_EQ(E >= 0, I * I + J * J <= 240) << I << "," << J;
      EXPECT_EQ(E, At(I, -J)) << "mirror-symmetric left to right";
      if (E < 0) {
        EXPECT_EQ(E, -1);
        continue;
      }
      ++Opaque;
      Low = std::min(Low, E);
      High = std::max(High, E);
      if (E == 191) {
        ++Brightest;
        // These places number 1 + 10 + 3 = 14, so together with the count below each of them must
        // hold 191.
        const bool Expected = (I == -9 && J == 0) || ((I == -8 || I == -7) && J >= -2 && J <= 2) ||
                              (I == -6 && J >= -1 && J <= 1);
        EXPECT_TRUE(Expected) << "191 at " << I << "," << J;
      }
    }
  EXPECT_EQ(Opaque, 749);
  EXPECT_EQ(31 * 31 - Opaque, 212);
  EXPECT_EQ(Low, 146);
  EXPECT_EQ(High, 191);
  EXPECT_EQ(Brightest, 14);
}

TEST_F(BallSpriteTest, SampleRowsAndColumns) {
  EXPECT_EQ(At(0, 0), 177);
  for (int Corner : {-15, 15}) {
    EXPECT_EQ(At(Corner, -15), -1);
    EXPECT_EQ(At(Corner, 15), -1);
  }
  const I16 Top[] = {146, 147, 149, 149, 149, 147, 146};
  const I16 Bottom[] = {146, 147, 148, 148, 148, 147, 146};
  for (int J = -3; J <= 3; ++J) {
    EXPECT_EQ(At(-15, J), Top[J + 3]) << J;
    EXPECT_EQ(At(15, J), Bottom[J + 3]) << J;
  }
  EXPECT_EQ(At(-15, 4), -1);
  EXPECT_EQ(At(-15, -4), -1);
  // The left half is enough, as the test above compares every row with its mirror image.
  const I16 Middle[] = {148, 151, 153, 155, 157, 160, 163, 166,
                        169, 171, 173, 174, 175, 176, 176, 177};
  for (int J = -15; J <= 0; ++J) EXPECT_EQ(At(0, J), Middle[J + 15]) << J;
  // Needs all 31 rows, because brightness is not symmetric from top to bottom: it peaks at rows -9
  // to -6, above the centre.
  const I16 Column[] = {149, 164, 174, 181, 185, 188, 191, 191, 191, 191, 190,
                        188, 186, 183, 180, 177, 173, 169, 164, 162, 161, 161,
                        160, 159, 159, 158, 157, 155, 153, 151, 148};
  for (int I = -15; I <= 15; ++I) EXPECT_EQ(At(I, 0), Column[I + 15]) << I;
}
