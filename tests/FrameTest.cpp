// Frame composition: the haze, the slice distances, the camera altitude and
// what a frame leaves behind.
#include <gtest/gtest.h>

#include <algorithm>

#include "TestWorld.h"
#include "render/Frame.h"

TEST(FillHaze, RowsOfTheLowerHalf) {
  std::vector<U8> Frame(ScreenBytes, 0xEE);
  FillHaze(Frame.data());
  for (int Y = 0; Y < ScreenHeight; ++Y) {
    const U8 Expected = Y < 100 ? U8{0xEE} : static_cast<U8>(127 - (Y - 100));
    for (int X = 0; X < ScreenWidth; ++X)
      ASSERT_EQ(Frame[static_cast<std::size_t>(Y * ScreenWidth + X)], Expected) << Y << "," << X;
  }
  EXPECT_EQ(Frame[100 * ScreenWidth], 127);
  EXPECT_EQ(Frame[101 * ScreenWidth], 126);
  EXPECT_EQ(Frame[199 * ScreenWidth + 319], 28);
}

TEST(Slices, DistancesAndDepthScales) {
  const int Distances[] = {105, 101, 97, 93, 89, 85, 81, 78, 74, 71, 67, 64, 61, 58, 55, 52, 49,
                           46,  43,  41, 38, 36, 33, 31, 29, 27, 25, 23, 21, 19, 17, 16, 14, 13,
                           11,  10,  9,  8,  7,  6,  5,  4,  3,  3,  2,  2,  1,  1,  1};
  const int Scales[] = {2240, 2154, 2069, 1984, 1898, 1813, 1728, 1664, 1578, 1514,
                        1429, 1365, 1301, 1237, 1173, 1109, 1045, 981,  917,  874,
                        810,  768,  704,  661,  618,  576,  533,  490,  448,  405,
                        362,  341,  298,  277,  234,  213,  192,  170,  149,  128,
                        106,  85,   64,   64,   42,   42,   21,   21,   21};
  for (int N = 50; N >= 2; --N) {
    EXPECT_EQ(SliceDistance(N), Distances[50 - N]) << "n " << N;
    EXPECT_EQ(SliceDepthScale(N), Scales[50 - N]) << "n " << N;
  }
  EXPECT_EQ(SliceDistance(BallSlice + 1), 38) << "the ball comes after t = 38";
  EXPECT_EQ(SliceDistance(BallSlice), 36) << "and before t = 36";
}

TEST(FollowGround, CameraAltitudeSequence) {
  BareProgram B;
  std::fill(B.Heights.begin(), B.Heights.end(), U8{100});  // ground -100, target -150
  struct Step {
    I16 Before, After;
  };
  const Step Steps[] = {
      {-1000, -788}, {-788, -629},  // a quarter of the gap, toward zero
      {-153, -153},                 // a gap of 3 divides to 0
      {-154, -153},  {-149, -150},  // above the target: straight to it
  };
  for (const Step& S : Steps) {
    B.P.Render.CameraAltitude = S.Before;
    FollowGround(B.P, 12 << 16, 34 << 16);
    EXPECT_EQ(B.P.Render.CameraAltitude, S.After) << "from " << S.Before;
  }
  // The ground rises to -110 under a camera at -150: -152 would lie below
  // the target -160, so the camera is set to it in the same frame.
  std::fill(B.Heights.begin(), B.Heights.end(), U8{110});
  B.P.Render.CameraAltitude = -150;
  FollowGround(B.P, 0, 0);
  EXPECT_EQ(B.P.Render.CameraAltitude, -160);
}

TEST(RenderFrame, HeadingsThatReduceAlikeDrawAlike) {
  auto Draw = [](I16 Heading) {
    StartedProgram S;
    RenderFrame(S.P, 5 << 16, 7 << 16, Heading);
    return std::tuple{std::vector<U8>(S.P.View.FrameBuffer, S.P.View.FrameBuffer + ScreenBytes),
                      S.P.Render.BallX, S.P.Render.BallY};
  };
  const auto North = Draw(0);
  EXPECT_EQ(std::get<1>(North), (5 + 20) << 16);
  EXPECT_EQ(std::get<2>(North), 7 << 16);
  EXPECT_EQ(Draw(2048), North);
  EXPECT_EQ(Draw(-32768), North);
  const auto Back = Draw(-1);
  EXPECT_EQ(Draw(2047), Back);
  EXPECT_EQ(std::get<1>(Back), (5 + 20) << 16) << "cos of 2047 is 1.0";
  EXPECT_EQ(std::get<2>(Back), (7 << 16) - 201 * 20);
}

TEST(RenderFrame, LeavesTheColourMapAsItFoundIt) {
  StartedProgram S;
  const U32 Before = MapCrc(S.P.World.ColourMap);
  // Ball points in the middle of the map and across each of its edges.
  const std::pair<I32, I32> Positions[] = {{0, 0},
                                           {-(20 << 16), 3 << 16},
                                           {(235 << 16) + 0x8000, -(1 << 16)},
                                           {0x7FFFFFFF, -0x7FFFFFFF - 1}};
  for (auto [X, Y] : Positions) {
    RenderFrame(S.P, X, Y, 0);
    EXPECT_EQ(MapCrc(S.P.World.ColourMap), Before) << X << "," << Y;
  }
  EXPECT_EQ(S.Machine.Screen()[0], S.P.View.FrameBuffer[0]) << "presented";
}

TEST(RenderFrame, ColourMapIsUnchangedAfterEveryFrameOfALongFlight) {
  StartedProgram S;
  Program& P = S.P;
  const U32 Built = MapCrc(P.World.ColourMap);
  for (U32 Frame = 1; Frame <= 400; ++Frame) {
    // Turn, speed up, fly backward and switch the detail as the frames go.
    P.Flight.TurnRate = static_cast<I16>((Frame / 50) % 2 ? 6 : -4);
    P.Flight.Speed = static_cast<I32>(Frame % 97) - 30;
    P.View.LowDetail = (Frame / 64) % 2 != 0;
    RunFrame(P);
    ASSERT_EQ(MapCrc(P.World.ColourMap), Built) << "frame " << Frame;
  }
}
