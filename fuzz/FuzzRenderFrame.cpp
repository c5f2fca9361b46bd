// Fuzz target: one frame rendered from an arbitrary flight state: any PosX,
// PosY and Heading, a CameraAltitude the frame loop can reach (-1000 before
// the first frame's update, -827 to -50 after it), any window width and
// both detail levels. The frame may write only the frame buffer, video
// memory and the renderer's own state; the colour map must be restored and
// every other piece of program state, the maps included, left as it was.
// Every byte of the frame buffer must be written: the same state drawn over
// two different fillings gives the same frame.
#include <fuzzer/FuzzedDataProvider.h>

#include <memory>
#include <tuple>
#include <vector>

#include "FuzzCheck.h"
#include "platform/BasicMachine.h"
#include "render/Frame.h"
#include "shell/Startup.h"

namespace {

// Each map in an allocation of exactly 64 KB and the frame buffer in one of
// exactly its size, so that AddressSanitizer catches any access past them.
// Requests come as start-up makes them: two halves of a map, two halves of
// the other, the frame buffer.
class ExactMachine : public BasicMachine {
 public:
  ExactMachine() : BasicMachine({}) {}
  void BeginFrame(U32) override {}
  void FramePresented(const PresentedFrame&) override {}
  int WriteStandardOutput(const char*, std::size_t) override { return 0; }
  bool RequestMemory(U16 Size, MemoryBlock& Block) override {
    const bool SecondHalf = Size == MapHalfBytes && Requests % 2 == 1;
    if (!SecondHalf)
      Blocks.push_back(std::make_unique<U8[]>(Size == MapHalfBytes ? MapBytes : Size));
    Block.Segment = static_cast<U16>(0x1000 * Blocks.size() + (SecondHalf ? 0x800 : 0));
    Block.Offset = 0;
    Block.Bytes = Blocks.back().get() + (SecondHalf ? MapHalfBytes : 0);
    ++Requests;
    return true;
  }

 protected:
  void WaitForKeystroke() override { ExitProcess(0); }

 private:
  std::vector<std::unique_ptr<U8[]>> Blocks;
  int Requests = 0;
};

struct Started {
  Started() : P(Machine) { StartUp(P); }
  ExactMachine Machine;
  Program P;
};

// Everything a frame must leave as it was.
struct Untouched {
  explicit Untouched(const Program& P)
      : Memory(P.Memory),
        World(P.World),
        Tables(P.Tables),
        Flight(P.Flight),
        Controls(P.Controls),
        FrameBuffer(P.View.FrameBuffer),
        HalfWidth(P.View.HalfWidth),
        LowDetail(P.View.LowDetail),
        FrameNumber(P.FrameNumber),
        Heights(P.World.HeightMap, P.World.HeightMap + MapBytes),
        Colours(P.World.ColourMap, P.World.ColourMap + MapBytes) {}

  MapMemory Memory;
  WorldMaps World;
  TableSet Tables;
  FlightState Flight;
  ControlState Controls;
  U8* FrameBuffer;
  I16 HalfWidth;
  bool LowDetail;
  U32 FrameNumber;
  std::vector<U8> Heights;
  std::vector<U8> Colours;
};

auto Fields(const MemoryBlock& B) { return std::tie(B.Segment, B.Offset, B.Bytes); }
auto Fields(const WorldMaps& W) { return std::tie(W.HeightMap, W.ColourMap, W.RandomSeed); }
auto Fields(const TableSet& T) {
  return std::tie(T.CosTable, T.SinTable, T.SkyDistance, T.ShadeDisc, T.BallSprite);
}
auto Fields(const FlightState& F) {
  return std::tie(F.PosX, F.PosY, F.Heading, F.TurnRate, F.Speed);
}
auto Fields(const ControlState& C) {
  return std::tie(C.LastKey, C.MousePresent, C.MouseDX, C.MouseDY);
}

void RequireUntouched(const Untouched& Before, const Program& P) {
  const Untouched After(P);
  const MapMemory& M = Before.Memory;
  const MapMemory& N = After.Memory;
  Require(Fields(M.HeightBlockA) == Fields(N.HeightBlockA) &&
              Fields(M.HeightBlockB) == Fields(N.HeightBlockB) &&
              Fields(M.ColourBlockA) == Fields(N.ColourBlockA) &&
              Fields(M.ColourBlockB) == Fields(N.ColourBlockB),
          "the map blocks");
  Require(Fields(Before.World) == Fields(After.World), "the map pointers and the seed");
  Require(Fields(Before.Tables) == Fields(After.Tables), "the tables");
  Require(Fields(Before.Flight) == Fields(After.Flight), "the flight state");
  Require(Fields(Before.Controls) == Fields(After.Controls), "the controls");
  Require(Before.FrameBuffer == After.FrameBuffer && Before.HalfWidth == After.HalfWidth &&
              Before.LowDetail == After.LowDetail,
          "the view");
  Require(Before.FrameNumber == After.FrameNumber, "the frame number");
  Require(Before.Heights == After.Heights, "the height map");
  Require(Before.Colours == After.Colours, "the colour map, shadow restored");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const U8* Data, std::size_t Size) {
  static Started S;
  static const RenderState Settled = S.P.Render;
  static const PaletteTable Palette = S.Machine.Palette();
  Program& P = S.P;
  FuzzedDataProvider In(Data, Size);

  P.Render = Settled;
  P.Flight.PosX = In.ConsumeIntegral<I32>();
  P.Flight.PosY = In.ConsumeIntegral<I32>();
  P.Flight.Heading = In.ConsumeIntegral<I16>();
  P.Render.CameraAltitude =
      In.ConsumeBool() ? I16{-1000} : In.ConsumeIntegralInRange<I16>(-827, -50);
  P.Render.BallAltitude = In.ConsumeIntegral<I16>();
  P.Render.BallPhase = In.ConsumeIntegral<U16>();
  P.View.HalfWidth = In.ConsumeIntegralInRange<I16>(0, ScreenWidth / 2);
  P.View.PreviousHalfWidth = In.ConsumeIntegralInRange<I16>(-1, ScreenWidth / 2);
  P.View.LowDetail = In.ConsumeBool();
  const RenderState Before = P.Render;
  const I16 PreviousHalfWidth = P.View.PreviousHalfWidth;
  const Untouched State(P);

  std::vector<U8> Frames[2];
  for (int Filling = 0; Filling < 2; ++Filling) {
    P.Render = Before;
    P.View.PreviousHalfWidth = PreviousHalfWidth;
    std::fill_n(P.View.FrameBuffer, ScreenBytes, Filling ? U8{0xFF} : U8{0x00});
    RenderFrame(P, P.Flight.PosX, P.Flight.PosY, P.Flight.Heading);
    RequireUntouched(State, P);
    Require(S.Machine.Palette() == Palette && S.Machine.Mode() == GraphicsMode,
            "the palette and the video mode");
    Require(P.Render.CameraAltitude >= -827 && P.Render.CameraAltitude <= -50,
            "the camera settles within -827 to -50");
    Require(P.View.PreviousHalfWidth == P.View.HalfWidth, "the presented width is remembered");
    Frames[Filling].assign(P.View.FrameBuffer, P.View.FrameBuffer + ScreenBytes);
  }
  Require(Frames[0] == Frames[1], "every byte of the frame buffer is drawn");
  return 0;
}
