// Which pictures of a film fall between which ticks, and what --record
// makes of a file's name.
#include <gtest/gtest.h>

#include <string>

#include "host/capture/RecordingKind.h"
#include "host/common/FilmFrames.h"

namespace {

TEST(FilmFrames, EveryPictureOnceAtTheTickOfItsTimeWithItsWayToTheNext) {
  struct Case {
    int Fps, Rate;
  };
  for (const Case C : {Case{70, 60}, Case{30, 60}, Case{60, 60}, Case{30, 25}, Case{70, 240},
                       Case{1, 240}, Case{240, 1}}) {
    I64 Next = 0;
    for (U32 Tick = 1; Tick <= 500; ++Tick) {
      const FilmSpan Span = FilmPicturesOfTick(Tick, C.Fps, C.Rate);
      SCOPED_TRACE(std::to_string(C.Fps) + " ticks, " + std::to_string(C.Rate) +
                   " pictures a second, tick " + std::to_string(Tick));
      ASSERT_EQ(Span.First, Next);
      for (I64 K = Span.First; K < Span.End; ++K) {
        // K / Rate seconds lies from (Tick - 1) / Fps on, before Tick / Fps.
        ASSERT_GE(K * C.Fps, (I64{Tick} - 1) * C.Rate);
        ASSERT_LT(K * C.Fps, I64{Tick} * C.Rate);
        const double Way = (K * C.Fps - (Tick - 1.0) * C.Rate) / C.Rate;
        ASSERT_EQ(FilmBlendWeight(K, Tick, C.Fps, C.Rate), static_cast<U32>(Way * 65536));
      }
      Next = Span.End;
    }
    EXPECT_EQ(Next, I64{500} * C.Rate / C.Fps + (I64{500} * C.Rate % C.Fps != 0));
  }
  // 70 ticks, 60 pictures: the second picture falls in the second tick,
  // a sixth of the way to the third.
  const FilmSpan Second = FilmPicturesOfTick(2, 70, 60);
  EXPECT_EQ(Second.First, 1);
  EXPECT_EQ(Second.End, 2);
  EXPECT_EQ(FilmBlendWeight(1, 2, 70, 60), 65536u / 6);
  // Far into a long flight nothing wraps.
  const U32 Late = 0xFFFFFFFFu;
  EXPECT_EQ(FilmPicturesOfTick(Late, 70, 240).End, (I64{Late} * 240 + 69) / 70);
}

TEST(RecordingKind, TheExtensionInAnyCaseAndAGifWithoutOne) {
  struct Case {
    const char* Path;
    RecordingKind Kind;
  };
  for (const Case C :
       {Case{"flight.gif", RecordingKind::Gif}, Case{"a/b.MP4", RecordingKind::Mp4},
        Case{"f.webm", RecordingKind::WebM}, Case{"f.Mkv", RecordingKind::Mkv},
        Case{"/dev/full", RecordingKind::Gif}, Case{"v1.2/film", RecordingKind::Gif},
        Case{"f.avi", RecordingKind::Unknown}, Case{"f.mp4.", RecordingKind::Unknown},
        Case{"f.mp", RecordingKind::Unknown}})
    EXPECT_EQ(RecordingKindOf(C.Path), C.Kind) << C.Path;
}

}  // namespace
