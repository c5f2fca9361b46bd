#include "enhanced/EnhancedRenderer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "render/Font.h"
#include "render/Overlays.h"

namespace {

// Columns of one task; even, so that the column pairs of low detail never
// straddle two tasks.
constexpr int StripWidth = 64;
// The ball is painted among the slices where the exact frame paints it,
// between the slices at 38 and 36 map units.
constexpr I64 BallDistance = 37;
constexpr int ExactSlices = 49;
// The shadow disc's reach in cells, squared distances in 16ths of a cell.
constexpr I32 ShadowReachFixed = 7 * 32768;  // 3.5 cells, Fixed16
constexpr int ShadeSteps = 16;
constexpr U8 CaptionColour = 63;

constexpr I64 FloorDiv(I64 A, I64 B) { return A / B - ((A % B != 0) && ((A < 0) != (B < 0))); }

// A Fixed16 difference taken on the 256-unit map: -128 to 128 units.
constexpr I32 MapOffset(I32 A, I32 B) {
  return static_cast<I32>(static_cast<U32>(A - static_cast<I64>(B)) << 8) >> 8;
}

// The sky ramp entry of a texel, as the exact sky paints it.
constexpr U8 SkyColour(U8 Texel) { return static_cast<U8>((Texel >> 2) | 0x40); }

// The map points of one slice's units and what is sampled there: the
// surface's row (8 fraction bits, clamped to the picture) and its 8.8
// colour, before shadow and fog.
struct Samples {
  I32 X[StripWidth], Y[StripWidth];
  I32 Row[StripWidth], Colour[StripWidth];
};
struct Sampling {
  const U8* HeightMap;  // both with 3 bytes to spare at the end
  const U8* ColourMap;
  I32 Camera;     // 256ths of a height unit
  float Scale;    // rows per height unit
  float Horizon;  // rows in 256ths
  float Bottom;
};

// The exact samplers' blends before their floors: the height keeps its
// fraction, the colour the exact 8.8 value; the projection in float, whose
// steps round alike everywhere.
void SampleUnits(const Sampling& A, int Count, Samples& S) {
  for (int K = 0; K < Count; ++K) {
    const auto X = static_cast<U32>(S.X[K]), Y = static_cast<U32>(S.Y[K]);
    const U32 Cell = ((Y >> 8) & 0xFF00u) | ((X >> 16) & 0xFFu);
    const U32 L = (Cell - 1) & 0xFFFFu, R = (Cell + 1) & 0xFFFFu;
    const U32 Up = (Cell - 256) & 0xFFFFu, Down = (Cell + 256) & 0xFFFFu;
    const auto FX = static_cast<I32>((X & 0xFFFFu) >> 1);
    const auto FY = static_cast<I32>((Y & 0xFFFFu) >> 1);
    const U8* H = A.HeightMap;
    const I32 Sum = (H[L] << 15) + (H[R] - H[L]) * FX + (H[Up] << 15) + (H[Down] - H[Up]) * FY;
    const I32 Rise = -(Sum >> 8) - A.Camera;
    const float Row = A.Horizon + static_cast<float>(Rise) * A.Scale;
    S.Row[K] = static_cast<I32>(std::min(std::max(Row, 0.0f), A.Bottom));
    const U8* C = A.ColourMap;
    const I32 KX = 256 * C[L] + (((C[R] - C[L]) * FX) >> 7);
    const I32 KY = 256 * C[Up] + (((C[Down] - C[Up]) * FY) >> 7);
    S.Colour[K] = ((KX + KY) & 0xFFFF) >> 1;
  }
}

// Lowers the colours by the fog, never below 0, and returns the units
// whose surface row reaches the pixel centres below their previous one:
// the spans to paint.
U64 FogAndSpans(Samples& S, I32 Fog, const I32* Top, int Count) {
  U64 Spans = 0;
  for (int K = 0; K < Count; ++K) {
    S.Colour[K] = std::max(S.Colour[K] - Fog, 0);
    if (((S.Row[K] + 127) >> 8) > ((Top[K] + 127) >> 8)) Spans |= U64{1} << K;
  }
  return Spans;
}

#if defined(__x86_64__)
// The same, eight units at a time.
__attribute__((target("avx2"))) U64 FogAndSpansAvx2(Samples& S, I32 Fog, const I32* Top,
                                                    int Count) {
  const __m256i Lowering = _mm256_set1_epi32(Fog), Half = _mm256_set1_epi32(127);
  U64 Spans = 0;
  int K = 0;
  for (; K + 8 <= Count; K += 8) {
    auto* Colour = reinterpret_cast<__m256i*>(S.Colour + K);
    _mm256_storeu_si256(Colour,
                        _mm256_max_epi32(_mm256_sub_epi32(_mm256_loadu_si256(Colour), Lowering),
                                         _mm256_setzero_si256()));
    const __m256i Below = _mm256_srai_epi32(
        _mm256_add_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(S.Row + K)), Half), 8);
    const __m256i Above = _mm256_srai_epi32(
        _mm256_add_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(Top + K)), Half), 8);
    const auto Bits = static_cast<unsigned>(
        _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(Below, Above))));
    Spans |= static_cast<U64>(Bits) << K;
  }
  for (; K < Count; ++K) {
    S.Colour[K] = std::max(S.Colour[K] - Fog, 0);
    if (((S.Row[K] + 127) >> 8) > ((Top[K] + 127) >> 8)) Spans |= U64{1} << K;
  }
  return Spans;
}
#endif

// Count sky samples from texture point (U, V) on, each painted into Width
// pixels.
void SkyUnits(const U8* Texture, U32 U, U32 V, U32 DU, U32 DV, int Count, int Width, U8* Pixels) {
  for (int K = 0; K < Count; ++K, U += DU, V += DV) {
    const U8 Colour = SkyColour(Texture[((U >> 16) & 0xFF00u) | (V >> 24)]);
    for (int I = 0; I < Width; ++I) *Pixels++ = Colour;
  }
}

#if defined(__x86_64__)
// The same, one pixel a sample, eight at a time.
__attribute__((target("avx2"))) void SkyUnitsAvx2(const U8* Texture, U32 U, U32 V, U32 DU, U32 DV,
                                                  int Count, U8* Pixels) {
  const __m256i Lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  __m256i LU = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(U)),
                                _mm256_mullo_epi32(Lanes, _mm256_set1_epi32(static_cast<int>(DU))));
  __m256i LV = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(V)),
                                _mm256_mullo_epi32(Lanes, _mm256_set1_epi32(static_cast<int>(DV))));
  const __m256i EightU = _mm256_set1_epi32(static_cast<int>(8 * DU));
  const __m256i EightV = _mm256_set1_epi32(static_cast<int>(8 * DV));
  const auto* Map = reinterpret_cast<const int*>(Texture);
  // The low byte of each lane, the eight of them side by side.
  const __m256i Bytes =
      _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 4, 8, 12, -1,
                       -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  int K = 0;
  for (; K + 8 <= Count; K += 8) {
    const __m256i Cells =
        _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(LU, 16), _mm256_set1_epi32(0xFF00)),
                        _mm256_srli_epi32(LV, 24));
    const __m256i Texels =
        _mm256_and_si256(_mm256_i32gather_epi32(Map, Cells, 1), _mm256_set1_epi32(0xFF));
    const __m256i Colours = _mm256_or_si256(_mm256_srli_epi32(Texels, 2), _mm256_set1_epi32(0x40));
    const __m256i Packed = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(Colours, Bytes),
                                                       _mm256_setr_epi32(0, 4, 1, 1, 1, 1, 1, 1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(Pixels + K), _mm256_castsi256_si128(Packed));
    LU = _mm256_add_epi32(LU, EightU);
    LV = _mm256_add_epi32(LV, EightV);
  }
  SkyUnits(Texture, U + static_cast<U32>(K) * DU, V + static_cast<U32>(K) * DV, DU, DV, Count - K,
           1, Pixels + K);
}

// The map bytes at eight cells.
__attribute__((target("avx2"))) inline __m256i ReadCells(const int* Map, __m256i Cells) {
  return _mm256_and_si256(_mm256_i32gather_epi32(Map, Cells, 1), _mm256_set1_epi32(0xFF));
}

// The same, eight units at a time.
__attribute__((target("avx2"))) void SampleUnitsAvx2(const Sampling& A, int Count, Samples& S) {
  const __m256i Byte = _mm256_set1_epi32(0xFF), Word = _mm256_set1_epi32(0xFFFF);
  const __m256i One = _mm256_set1_epi32(1), Line = _mm256_set1_epi32(256);
  const __m256i Camera = _mm256_set1_epi32(A.Camera);
  const __m256 Scale = _mm256_set1_ps(A.Scale), Horizon = _mm256_set1_ps(A.Horizon);
  const __m256 Bottom = _mm256_set1_ps(A.Bottom), Zero = _mm256_setzero_ps();
  const auto* H = reinterpret_cast<const int*>(A.HeightMap);
  const auto* C = reinterpret_cast<const int*>(A.ColourMap);
  int K = 0;
  for (; K + 8 <= Count; K += 8) {
    const __m256i X = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(S.X + K));
    const __m256i Y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(S.Y + K));
    const __m256i Cell =
        _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(Y, 8), _mm256_set1_epi32(0xFF00)),
                        _mm256_and_si256(_mm256_srli_epi32(X, 16), Byte));
    const __m256i L = _mm256_and_si256(_mm256_sub_epi32(Cell, One), Word);
    const __m256i R = _mm256_and_si256(_mm256_add_epi32(Cell, One), Word);
    const __m256i Up = _mm256_and_si256(_mm256_sub_epi32(Cell, Line), Word);
    const __m256i Down = _mm256_and_si256(_mm256_add_epi32(Cell, Line), Word);
    const __m256i FX = _mm256_srli_epi32(_mm256_and_si256(X, Word), 1);
    const __m256i FY = _mm256_srli_epi32(_mm256_and_si256(Y, Word), 1);
    const __m256i HL = ReadCells(H, L), HR = ReadCells(H, R), HU = ReadCells(H, Up),
                  HD = ReadCells(H, Down);
    const __m256i Sum =
        _mm256_add_epi32(_mm256_add_epi32(_mm256_slli_epi32(HL, 15),
                                          _mm256_mullo_epi32(_mm256_sub_epi32(HR, HL), FX)),
                         _mm256_add_epi32(_mm256_slli_epi32(HU, 15),
                                          _mm256_mullo_epi32(_mm256_sub_epi32(HD, HU), FY)));
    const __m256i Rise = _mm256_sub_epi32(
        _mm256_sub_epi32(_mm256_setzero_si256(), _mm256_srai_epi32(Sum, 8)), Camera);
    const __m256 Row = _mm256_add_ps(Horizon, _mm256_mul_ps(_mm256_cvtepi32_ps(Rise), Scale));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(S.Row + K),
                        _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(Row, Zero), Bottom)));
    const __m256i CL = ReadCells(C, L), CR = ReadCells(C, R), CU = ReadCells(C, Up),
                  CD = ReadCells(C, Down);
    const __m256i KX =
        _mm256_add_epi32(_mm256_slli_epi32(CL, 8),
                         _mm256_srai_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(CR, CL), FX), 7));
    const __m256i KY =
        _mm256_add_epi32(_mm256_slli_epi32(CU, 8),
                         _mm256_srai_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(CD, CU), FY), 7));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(S.Colour + K),
                        _mm256_srli_epi32(_mm256_and_si256(_mm256_add_epi32(KX, KY), Word), 1));
  }
  // The rest one at a time.
  if (K < Count) {
    Samples Rest;
    for (int J = K; J < Count; ++J) {
      Rest.X[J - K] = S.X[J];
      Rest.Y[J - K] = S.Y[J];
    }
    SampleUnits(A, Count - K, Rest);
    for (int J = K; J < Count; ++J) {
      S.Row[J] = Rest.Row[J - K];
      S.Colour[J] = Rest.Colour[J - K];
    }
  }
}
#endif

}  // namespace

namespace {
bool HasAvx2() {
#if defined(__x86_64__)
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}
}  // namespace

EnhancedRenderer::EnhancedRenderer(int Threads, bool Vectors)
    : Workers(std::max(1, Threads)),
      Vectors(Vectors && HasAvx2()),
      HeightPad(MapBytes + 3),
      ColourPad(MapBytes + 3) {
  // The shade disc's factor, 64 x distance / 3.5 capped at 63, for every
  // squared distance the sampled offsets can give.
  const int Reach = ShadowReachFixed >> 12;
  ShadeFactor.resize(static_cast<std::size_t>(2 * Reach * Reach + 1));
  for (std::size_t I = 0; I < ShadeFactor.size(); ++I) {
    const double Distance = std::sqrt(static_cast<double>(I)) / ShadeSteps;
    ShadeFactor[I] = static_cast<U8>(std::min(63.0, std::nearbyint(64.0 * Distance / 3.5)));
  }
}

void EnhancedRenderer::PrepareSize(int Width, int Height) {
  W = Width;
  H = Height;
  // A wider shape widens the view, a taller one heightens it: the 4:3 view
  // is the largest that fits.
  ViewHeight = std::min(H, W * 3 / 4);
  Tiles.assign(static_cast<std::size_t>(Workers.Threads()),
               std::vector<U8>(static_cast<std::size_t>(StripWidth * H)));
  // The exact rows 100 to 199 of haze run from entry 127 down by one a row.
  Haze.resize(static_cast<std::size_t>(H));
  for (int Y = H / 2; Y < H; ++Y) {
    const I64 Below = ((2 * static_cast<I64>(Y) + 1 - H) * 100) / ViewHeight;
    Haze[static_cast<std::size_t>(Y)] = static_cast<U8>(std::max<I64>(0, 127 - Below));
  }

  // The ball's formula at this scale. The exact ball is 31 of the PC's tall
  // pixels across; round, with the same area, it has this radius.
  const double Radius = 15.5 * ViewHeight / std::sqrt(200.0 * 240.0);
  // Its centre lies on the exact ball's centre column (160.5 of 320) and on
  // a pixel centre of its row.
  const double CentreX = W / 2.0 + ViewHeight / 480.0;
  const int Reach = static_cast<int>(std::ceil(Radius));
  BallLeft = static_cast<int>(std::floor(CentreX - Radius));
  BallSide = static_cast<int>(std::ceil(CentreX + Radius)) - BallLeft;
  BallReachRows = Reach;
  BallImage.assign(static_cast<std::size_t>(BallSide * (2 * Reach + 1)), -1);
  for (int I = -Reach; I <= Reach; ++I)
    for (int J = 0; J < BallSide; ++J) {
      const double X = I / Radius;
      const double Y = (BallLeft + J + 0.5 - CentreX) / Radius;
      double Z = (1.0 - Y * Y) - X * X;
      if (Z < 0.0) continue;
      Z = std::sqrt(Z);
      double D = 0.4 * Z;
      const double RX = 2.0 * X * Z;
      const double RZ = 2.0 * Z * Z - 1.0;
      const double S = 0.3 * (RZ - 2.0 * RX);
      if (S > 0.0) D += S;
      D = std::clamp(D, 0.0, 1.0);
      BallImage[static_cast<std::size_t>((I + Reach) * BallSide + J)] =
          static_cast<I16>(191 - static_cast<int>(std::nearbyint(48.0 * (1.0 - D))));
    }
}

void EnhancedRenderer::PrepareFrame(const SceneState& Scene, const TableSet& Tables) {
  const auto Left = static_cast<std::size_t>(Sub16(Scene.Heading, 256) & 2047);
  const auto Right = static_cast<std::size_t>(Add16(Scene.Heading, 256) & 2047);
  const I64 CosL = Tables.CosTable[Left], SinL = Tables.SinTable[Left];
  const I64 CosR = Tables.CosTable[Right], SinR = Tables.SinTable[Right];

  // Depth slices at least W / 320 times as dense as the exact frame's 49,
  // their distances on the same curve: 1 + 104 (n^2 - 4) / 2496 for n from
  // 50 down to 2, here in fine steps of n.
  const int Count = std::max(ExactSlices, (ExactSlices * W + ScreenWidth - 1) / ScreenWidth);
  const I64 Steps = Count - 1;
  const I64 Square = Steps * Steps;
  Slices.resize(static_cast<std::size_t>(Count));
  const I64 EightView = 8 * static_cast<I64>(ViewHeight);
  const I64 Edge = 4 * static_cast<I64>(ViewHeight) - 3 * static_cast<I64>(W);
  BallBefore = Slices.size();
  for (int S = 0; S < Count; ++S) {
    const I64 N = 50 * Steps - 48 * S;                                             // n times Steps
    const I64 T = 65536 + (104 * 65536 * (N * N - 4 * Square)) / (2496 * Square);  // 16.16
    Slice& E = Slices[static_cast<std::size_t>(S)];
    // Across the picture u runs from the 4:3 view's left edge (0) to its
    // right edge (1), 6 / (8 ViewHeight) a column; the picture's left edge
    // lies at u = (4 ViewHeight - 3 W) / (8 ViewHeight).
    const I64 DX = T * (CosR - CosL), DY = T * (SinR - SinL);
    E.X = static_cast<I64>(Scene.PosX) * 65536 + T * CosL + DX * Edge / EightView;
    E.Y = static_cast<I64>(Scene.PosY) * 65536 + T * SinL + DY * Edge / EightView;
    E.HalfX = DX * 3 / EightView;
    E.HalfY = DY * 3 / EightView;
    // The slice's points lie 0.7071 t ahead of the camera, the shadow's
    // cells within 5 units of the ball's point 20 units ahead.
    E.Shadowed = std::abs(T * 46341 / 65536 - 20 * 65536) < 11 * 32768;
    // The exact frame's 256 / z rows per unit, z being 256 t / 12, scaled
    // from 200 rows to the view's.
    E.Scale = static_cast<float>(12.0 * ViewHeight * 65536.0 / (200.0 * static_cast<double>(T)));
    E.Fog = static_cast<I32>(T / 768);  // 4 z
    if (BallBefore == Slices.size() && T < BallDistance * 65536)
      BallBefore = static_cast<std::size_t>(S);
  }

  // The sky: the exact row r shows the plane at 2000000 / (110 - r), r + 0.5
  // being the row's centre; row y here has its centre at the exact
  // 100 + (2y + 1 - H) 100 / ViewHeight. Across a row the chord runs
  // from the left edge's direction (u = 0) toward the right one's (u = 1),
  // the exact samples lying half a pixel left of their pixels' centres.
  const U64 X6 = static_cast<U64>(static_cast<U32>(Scene.PosX) << 6) << 32;
  const U64 Y6 = static_cast<U64>(static_cast<U32>(Scene.PosY) << 6) << 32;
  const __int128 Denominator = static_cast<__int128>(5120) * ViewHeight;
  const __int128 U0 = 640 * (4 * static_cast<I64>(ViewHeight) + 3 * (1 - static_cast<I64>(W))) -
                      8 * static_cast<I64>(ViewHeight);  // u at column 0, times Denominator
  Sky.resize(static_cast<std::size_t>(H / 2));
  for (int Y = 0; Y < H / 2; ++Y) {
    const I64 D = (I64{4000000} * ViewHeight) /
                  (21 * static_cast<I64>(ViewHeight) - (2 * static_cast<I64>(Y) + 1 - H) * 200);
    const auto Point = [&](I64 Cos, I64 Diff, __int128 U) {
      return static_cast<U64>(static_cast<unsigned __int128>(
          (static_cast<__int128>(D) * (Cos * Denominator + U * Diff) << 32) / Denominator));
    };
    const auto Step = [&](I64 Diff) {
      return static_cast<U64>(static_cast<unsigned __int128>(
          (static_cast<__int128>(D) * Diff * 3840 << 32) / Denominator));
    };
    Sky[static_cast<std::size_t>(Y)] = {X6 + Point(CosL, CosR - CosL, U0),
                                        Y6 + Point(SinL, SinR - SinL, U0), Step(CosR - CosL),
                                        Step(SinR - SinL)};
  }

  // The ball's centre: the exact centre row, 100 + (altitude - camera)
  // 256 / 682 + 0.5, on the view's scale, taken to the pixel.
  const I64 Rise = static_cast<I64>(Scene.BallAltitude) - Scene.CameraAltitude;
  BallCentreRow = static_cast<int>(
      FloorDiv(static_cast<I64>(H) * 136400 + (512 * Rise + 682) * ViewHeight, 272800));

  // The shadow lies around the centre of the cell under the ball's point,
  // 20 units ahead of the camera.
  const auto A = static_cast<std::size_t>(Scene.Heading & 2047);
  const I32 BallX = Add32(Scene.PosX, Mul32(Tables.CosTable[A], 20));
  const I32 BallY = Add32(Scene.PosY, Mul32(Tables.SinTable[A], 20));
  ShadowX = static_cast<I32>((static_cast<U32>(BallX) & 0xFFFF0000u) | 0x8000u);
  ShadowY = static_cast<I32>((static_cast<U32>(BallY) & 0xFFFF0000u) | 0x8000u);
}

void EnhancedRenderer::DrawStrip(int Strip, int Thread, const SceneState& Scene,
                                 EnhancedFrame& Frame, int Left, int Right) {
  const int Start = Strip * StripWidth;
  const int From = std::max(Start, Left);
  const int To = std::min({Start + StripWidth, Right, W});
  if (From >= To) return;
  const int Width = Scene.LowDetail ? 2 : 1;
  // The column units of this strip that touch the window, drawn into this
  // thread's tile: StripWidth columns a row, at hand in the cache, copied
  // into the frame at the end.
  const int FirstUnit = (From - Start) / Width;
  const int EndUnit = (To - Start + Width - 1) / Width;
  U8* const Tile = Tiles[static_cast<std::size_t>(Thread)].data();
  const auto TileRow = [&](int Y) { return Tile + static_cast<std::size_t>(Y) * StripWidth; };

  // Sky: one sample per unit, at the unit's left pixel; the texture point
  // of the first unit exactly, the steps in 32 bits from there.
  const U8* Texture = HeightPad.data();
  for (int Y = 0; Y < H / 2; ++Y) {
    const SkyRow R = Sky[static_cast<std::size_t>(Y)];
    const auto X = static_cast<U64>(Start + FirstUnit * Width);
    const auto U = static_cast<U32>((R.U + X * R.DU) >> 32);
    const auto V = static_cast<U32>((R.V + X * R.DV) >> 32);
    const auto DU = static_cast<U32>((R.DU * static_cast<U64>(Width)) >> 32);
    const auto DV = static_cast<U32>((R.DV * static_cast<U64>(Width)) >> 32);
    U8* Row = TileRow(Y) + FirstUnit * Width;
#if defined(__x86_64__)
    if (Vectors && Width == 1) {
      SkyUnitsAvx2(Texture, U, V, DU, DV, EndUnit - FirstUnit, Row);
      continue;
    }
#endif
    SkyUnits(Texture, U, V, DU, DV, EndUnit - FirstUnit, Width, Row);
  }

  // Haze under the horizon, painted over by the terrain.
  for (int Y = H / 2; Y < H; ++Y)
    std::memset(TileRow(Y), Haze[static_cast<std::size_t>(Y)], StripWidth);

  // Terrain, far to near, with the exact frame's samplers carried to finer
  // steps: heights keep their fraction, colours stay 8.8. Rows are kept
  // with 8 fraction bits; a pixel belongs to a span when its centre does.
  I32 Top[StripWidth], Colour[StripWidth];
  std::fill(Top, Top + StripWidth, H << 8);
  std::fill(Colour, Colour + StripWidth, 0x8000);
  const I32 Camera = Scene.CameraAltitude * 256;
  const auto Horizon = static_cast<float>(H * 128);
  const auto Bottom = static_cast<float>(H * 256);
  Samples Point;
  const I32 ShadeX = ShadowX, ShadeY = ShadowY;
  const U8* Shade = ShadeFactor.data();
  const int BallFrom = std::max(From, BallLeft), BallTo = std::min(To, BallLeft + BallSide);
  for (std::size_t S = 0; S < Slices.size(); ++S) {
    if (S == BallBefore) {
      // The ball, between the slices the exact frame paints it between.
      for (int I = -BallReachRows; I <= BallReachRows; ++I) {
        const int Y = BallCentreRow + I;
        if (Y < 0 || Y >= H) continue;
        const I16* Entry = &BallImage[static_cast<std::size_t>((I + BallReachRows) * BallSide)];
        U8* Row = TileRow(Y) - Start;
        for (int X = BallFrom; X < BallTo; ++X)
          if (Entry[X - BallLeft] >= 0) Row[X] = static_cast<U8>(Entry[X - BallLeft]);
      }
    }
    const Slice E = Slices[S];
    // From the first unit's centre, in half columns from the left edge.
    const I64 Centre2 = 2 * static_cast<I64>(Start + FirstUnit * Width) + Width;
    I64 PX = E.X + E.HalfX * Centre2;
    I64 PY = E.Y + E.HalfY * Centre2;
    const I64 StepX = E.HalfX * 2 * Width;
    const I64 StepY = E.HalfY * 2 * Width;
    const int Count = EndUnit - FirstUnit;
    for (int K = 0; K < Count; ++K, PX += StepX, PY += StepY) {
      Point.X[K] = static_cast<I32>(static_cast<U32>(static_cast<U64>(PX >> 16)));
      Point.Y[K] = static_cast<I32>(static_cast<U32>(static_cast<U64>(PY >> 16)));
    }
    const Sampling Args{HeightPad.data(), ColourPad.data(), Camera, E.Scale, Horizon, Bottom};
#if defined(__x86_64__)
    if (Vectors)
      SampleUnitsAvx2(Args, Count, Point);
    else
#endif
      SampleUnits(Args, Count, Point);
    if (E.Shadowed)
      for (int K = 0; K < Count; ++K) {
        const I32 SX = MapOffset(Point.X[K], ShadeX), SY = MapOffset(Point.Y[K], ShadeY);
        if (SX > -ShadowReachFixed && SX < ShadowReachFixed && SY > -ShadowReachFixed &&
            SY < ShadowReachFixed) {
          const I32 QX = (SX + 2048) >> 12, QY = (SY + 2048) >> 12;
          Point.Colour[K] = Point.Colour[K] * Shade[QX * QX + QY * QY] / 63;
        }
      }
#if defined(__x86_64__)
    const U64 Spans = Vectors ? FogAndSpansAvx2(Point, E.Fog, Top + FirstUnit, Count)
                              : FogAndSpans(Point, E.Fog, Top + FirstUnit, Count);
#else
    const U64 Spans = FogAndSpans(Point, E.Fog, Top + FirstUnit, Count);
#endif
    for (U64 Left = Spans; Left != 0; Left &= Left - 1) {
      const int K = std::countr_zero(Left), J = FirstUnit + K;
      const I32 Row = Point.Row[K], F = Point.Colour[K], T = Top[J];
      const int Y0 = (T + 127) >> 8, Y1 = (Row + 127) >> 8;
      // The span shaded from the farther point's colour toward this one's.
      // In double, whose division is exact to the last bit everywhere and
      // several times faster than a 64-bit integer one.
      const auto Step = static_cast<I64>(static_cast<double>(F - Colour[J]) * 16777216.0 /
                                         static_cast<double>(Row - T));
      I64 V = (static_cast<I64>(Colour[J]) << 16) +
              Step * ((static_cast<I64>(Y0) << 8) + 128 - T) / 256;
      U8* Pixel = TileRow(Y0) + J * Width;
      if (Width == 1) {
        for (int Y = Y0; Y < Y1; ++Y, V += Step, Pixel += StripWidth)
          *Pixel = static_cast<U8>(V >> 25);
      } else {
        for (int Y = Y0; Y < Y1; ++Y, V += Step, Pixel += StripWidth)
          Pixel[0] = Pixel[1] = static_cast<U8>(V >> 25);
      }
    }
    std::memcpy(Top + FirstUnit, Point.Row, static_cast<std::size_t>(Count) * sizeof(I32));
    std::memcpy(Colour + FirstUnit, Point.Colour, static_cast<std::size_t>(Count) * sizeof(I32));
  }

  // The caption in the bottom-right corner, in the PC's glyphs scaled by
  // whole pixels.
  const int Scale = std::max(1, ViewHeight / ScreenHeight);
  const auto Length = static_cast<int>(static_cast<U8>(Caption[0]));
  const int CaptionLeft = W - 8 * Scale * Length, CaptionTop = H - 8 * Scale;
  for (int K = 0; K < Length; ++K) {
    const int Glyph = static_cast<U8>(Caption[static_cast<std::size_t>(K + 1)]) - 1;
    const int X0 = CaptionLeft + 8 * Scale * K;
    for (int Y = 0; Y < 8 * Scale; ++Y) {
      const U8 Bits = RomFont[static_cast<std::size_t>(8 * Glyph + Y / Scale)];
      U8* Row = TileRow(CaptionTop + Y) - Start;
      for (int X = std::max(From, X0); X < std::min(To, X0 + 8 * Scale); ++X)
        if (Bits & (0x80u >> ((X - X0) / Scale))) Row[X] = CaptionColour;
    }
  }

  for (int Y = 0; Y < H; ++Y)
    std::memcpy(
        Frame.Pixels.data() + static_cast<std::size_t>(Y) * static_cast<std::size_t>(W) + From,
        TileRow(Y) + (From - Start), static_cast<std::size_t>(To - From));
}

void EnhancedRenderer::Render(const SceneState& Scene, const WorldMaps& World,
                              const TableSet& Tables, int Width, int Height, EnhancedFrame& Frame) {
  Width = std::clamp(Width, EnhancedMinWidth, EnhancedMaxWidth);
  Height = std::clamp(Height, EnhancedMinHeight, EnhancedMaxHeight);
  if (Frame.Width != Width || Frame.Height != Height) {
    Frame.Width = Width;
    Frame.Height = Height;
    Frame.Pixels.assign(static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height), 0);
    Frame.LastHalfWidth = -1;
  }
  if (W != Width || H != Height) PrepareSize(Width, Height);
  PrepareFrame(Scene, Tables);
  std::memcpy(HeightPad.data(), World.HeightMap, MapBytes);
  std::memcpy(ColourPad.data(), World.ColourMap, MapBytes);

  // As the exact presentation: the whole picture after a change of the
  // window, otherwise only the centred window of the same fraction.
  int Left = 0, Right = W;
  if (Frame.LastHalfWidth == Scene.HalfWidth) {
    const int Half = std::clamp<int>(Scene.HalfWidth, 0, ScreenWidth / 2);
    Left = static_cast<int>(static_cast<I64>(ScreenWidth / 2 - Half) * W / ScreenWidth);
    Right = W - Left;
  }
  Frame.LastHalfWidth = Scene.HalfWidth;
  if (Left >= Right) return;
  const int First = Left / StripWidth;
  const int Last = (Right - 1) / StripWidth;
  Workers.Run(Last - First + 1,
              [&](int K, int Thread) { DrawStrip(First + K, Thread, Scene, Frame, Left, Right); });
}
