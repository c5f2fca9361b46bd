// Fuzz target: the enhanced picture of an arbitrary scene, at any size up
// to 480 x 360, on 2 to 8 threads with or without the vector unit, then of
// a second scene over it (only its window drawn when the size and window
// stay). Both must be the bytes one thread without vectors draws, which
// also fills every pixel: it draws over a frame filled otherwise.
#include <fuzzer/FuzzedDataProvider.h>

#include "FuzzCheck.h"
#include "enhanced/EnhancedRenderer.h"
#include "enhanced/SceneState.h"
#include "platform/BasicMachine.h"
#include "shell/Startup.h"

namespace {

class QuietMachine : public BasicMachine {
 public:
  QuietMachine() : BasicMachine({}) {}
  void BeginFrame(U32) override {}
  void FramePresented(const PresentedFrame&) override {}
  int WriteStandardOutput(const char*, std::size_t) override { return 0; }

 protected:
  void WaitForKeystroke() override { ExitProcess(0); }
};

struct Started {
  Started() : P(Machine) { StartUp(P); }
  QuietMachine Machine;
  Program P;
};

SceneState SceneFrom(FuzzedDataProvider& In) {
  SceneState S;
  S.PosX = In.ConsumeIntegral<I32>();
  S.PosY = In.ConsumeIntegral<I32>();
  S.Heading = In.ConsumeIntegral<I16>();
  S.CameraAltitude = In.ConsumeBool() ? I16{-1000} : In.ConsumeIntegralInRange<I16>(-827, -50);
  S.BallAltitude = In.ConsumeIntegral<I16>();
  S.HalfWidth = In.ConsumeIntegralInRange<I16>(0, ScreenWidth / 2);
  S.LowDetail = In.ConsumeBool();
  return S;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const U8* Data, std::size_t Size) {
  static Started S;
  static EnhancedRenderer Plain(1, false);
  FuzzedDataProvider In(Data, Size);
  const int Width = In.ConsumeIntegralInRange<int>(EnhancedMinWidth, 480);
  const int Height = In.ConsumeIntegralInRange<int>(EnhancedMinHeight, 360);
  const int Threads = In.ConsumeIntegralInRange<int>(2, 8);
  const bool Vectors = In.ConsumeBool();
  const SceneState First = SceneFrom(In);
  const SceneState Second = SceneFrom(In);

  EnhancedRenderer Parallel(Threads, Vectors);
  EnhancedFrame Expected, Drawn;
  Drawn.Pixels.assign(static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height),
                      0xFFA5A5A5u);
  for (const SceneState& Scene : {First, Second}) {
    Plain.Render(Scene, S.P.World, S.P.Tables, S.Machine.Palette(), Width, Height, Expected);
    Parallel.Render(Scene, S.P.World, S.P.Tables, S.Machine.Palette(), Width, Height, Drawn);
    Require(Drawn.Width == Width && Drawn.Height == Height, "the picture has the size asked for");
    Require(Drawn.Pixels == Expected.Pixels,
            "the threads and the vector unit draw the bytes of one plain thread");
  }
  return 0;
}
