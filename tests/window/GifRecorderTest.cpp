// The GIF recorder, read back with giflib: pixels, palettes and delays.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <vector>

#include "host/capture/GifRecorder.h"
#include "platform/Platform.h"

namespace {

// Writes small GIFs through GifRecorder and checks what giflib decodes from them. Each test opens
// a recorder on a path, adds frames stamped with their running time, closes it, and compares plain
// values. ReadBack copies the decoded file into a Recording, so the tests need no giflib memory.
// The last test reads nothing back and looks at the text Close returns instead.
struct Recording {
  int Width = 0, Height = 0;
  std::vector<std::vector<U8>> Frames;
  std::vector<int> Delays;
  std::vector<bool> OwnPalette;
  GifColorType Entry5[2]{};  // entry 5 of each frame's palette
};

// A file that can't be opened gives a Recording without frames, so the callers' ASSERT on the
// frame count stops them before they index into it.
Recording ReadBack(const std::string& Path) {
  Recording R;
  int Status = 0;
  GifFileType* File = DGifOpenFileName(Path.c_str(), &Status);
  EXPECT_NE(File, nullptr) << GifErrorString(Status);
  if (!File) return R;
  EXPECT_EQ(DGifSlurp(File), GIF_OK);
  R.Width = File->SWidth;
  R.Height = File->SHeight;
  for (int I = 0; I < File->ImageCount; ++I) {
    const SavedImage& Image = File->SavedImages[I];
    // The copy below takes a screen's worth of bytes from each image, so it relies on the image
    // having as many pixels as the screen.
    EXPECT_EQ(Image.ImageDesc.Width * Image.ImageDesc.Height, R.Width * R.Height);
    R.Frames.emplace_back(Image.RasterBits, Image.RasterBits + R.Width * R.Height);
    // Zeroed first, so a frame without a control block reads as delay 0. giflib gives the delay in
    // hundredths of a second.
    GraphicsControlBlock Control{};
    DGifSavedExtensionToGCB(File, I, &Control);
    R.Delays.push_back(Control.DelayTime);
    R.OwnPalette.push_back(Image.ImageDesc.ColorMap != nullptr);
    const ColorMapObject* Map =
        Image.ImageDesc.ColorMap ? Image.ImageDesc.ColorMap : File->SColorMap;
    // Entry5 has room for two frames; the third is checked by its pixels, delay and palette flag
    // alone.
    if (I < 2) R.Entry5[I] = Map->Colors[5];
  }
  // Closing frees the decoded images and colour maps, so everything kept in R has to be copied
  // before this.
  DGifCloseFile(File, &Status);
  return R;
}

TEST(GifRecorder, FramesComeBackWithTheirPalettesAndDelays) {
  const std::string Path = testing::TempDir() + "recorder.gif";
  std::string Error;
  auto Recorder = GifRecorder::Open(Path, Error);
  ASSERT_TRUE(Recorder) << Error;

  std::vector<U8> First(ScreenBytes), Second(ScreenBytes), Third(ScreenBytes, 5);
  for (int I = 0; I < ScreenBytes; ++I) {
    // 320 is no multiple of 251, so bytes 320 apart differ: byte 0 holds 0 and byte 320 holds 69.
    // A picture shifted by a row of 320 would not compare equal.
    First[static_cast<std::size_t>(I)] = static_cast<U8>(I % 251);
    Second[static_cast<std::size_t>(I)] = static_cast<U8>((I / 320) & 255);
  }
  PaletteTable Palette = DefaultPalette();
  Palette[15] = 63;  // entry 5 white
  Palette[16] = 63;
  Palette[17] = 63;
  Recorder->AddFrame(ScreenWidth, ScreenHeight, First.data(), DefaultPalette(), 0.0);
  Recorder->AddFrame(ScreenWidth, ScreenHeight, Second.data(), Palette, 0.013);
  Recorder->AddFrame(ScreenWidth, ScreenHeight, Third.data(), Palette, 0.05);
  // The file is read only after Close, and an empty string means that nothing failed.
  EXPECT_EQ(Recorder->Close(), "");

  const Recording R = ReadBack(Path);
  ASSERT_EQ(R.Frames.size(), 3u);
  EXPECT_EQ(R.Frames[0], First);
  EXPECT_EQ(R.Frames[1], Second);
  EXPECT_EQ(R.Frames[2], Third);
  // Rounded on the running time: 0, 1 and 5 centiseconds; the last frame
  // lasts as long as the one before.
  EXPECT_EQ(R.Delays, (std::vector<int>{1, 4, 4}));
  // Only a frame whose palette differs from the first one carries its own.
  EXPECT_EQ(R.OwnPalette, (std::vector<bool>{false, true, true}));
  // An entry takes three bytes, so entry 5 is bytes 15 to 17. Frame 0 has no map of its own, so
  // its colours come from the file's shared one.
  const PaletteTable Default = DefaultPalette();
  EXPECT_EQ(R.Entry5[0].Red, WidenComponent(Default[15]));
  EXPECT_EQ(R.Entry5[0].Blue, WidenComponent(Default[17]));
  EXPECT_EQ(R.Entry5[1].Red, 255);
  EXPECT_EQ(R.Entry5[1].Green, 255);
  EXPECT_EQ(R.Entry5[1].Blue, 255);
  std::remove(Path.c_str());
}

TEST(GifRecorder, TheFirstFrameSetsTheSizeAndLaterFramesAreScaledToIt) {
  const std::string Path = testing::TempDir() + "sizes.gif";
  std::string Error;
  auto Recorder = GifRecorder::Open(Path, Error);
  ASSERT_TRUE(Recorder) << Error;
  // 4 x 2, then 2 x 1 (each pixel to be doubled), then 8 x 4 (every other
  // pixel of every other row to be kept).
  const std::vector<U8> First{1, 2, 3, 4, 5, 6, 7, 8}, Smaller{9, 10};
  std::vector<U8> Larger(32);
  // The value is 100 + 8 * row + column, so it tells where a kept pixel came from: 116 is row 2,
  // column 0. The top left pixel of each 2 x 2 block is expected.
  for (std::size_t I = 0; I < Larger.size(); ++I) Larger[I] = static_cast<U8>(100 + I);
  Recorder->AddFrame(4, 2, First.data(), DefaultPalette(), 0.0);
  Recorder->AddFrame(2, 1, Smaller.data(), DefaultPalette(), 0.1);
  Recorder->AddFrame(8, 4, Larger.data(), DefaultPalette(), 0.2);
  EXPECT_EQ(Recorder->Close(), "");

  const Recording R = ReadBack(Path);
  EXPECT_EQ(R.Width, 4);
  EXPECT_EQ(R.Height, 2);
  ASSERT_EQ(R.Frames.size(), 3u);
  EXPECT_EQ(R.Frames[0], First);
  EXPECT_EQ(R.Frames[1], (std::vector<U8>{9, 9, 10, 10, 9, 9, 10, 10}));
  EXPECT_EQ(R.Frames[2], (std::vector<U8>{100, 102, 104, 106, 116, 118, 120, 122}));
  std::remove(Path.c_str());
}

// Each failure is told by the path and the write's own cause (a broken pipe
// is no full disk), and a recording with no frame makes no file.
TEST(GifRecorder, FailuresNameTheFileAndTheirCause) {
  // Without this, writing to the pipe with no reader would end the test process instead of failing
  // with EPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  int Pipe[2];
  ASSERT_EQ(pipe(Pipe), 0);
  close(Pipe[0]);
  const std::string Broken = "/proc/self/fd/" + std::to_string(Pipe[1]);
  const std::string Unused = ::testing::TempDir() + "flyover-no-frame.gif";
  // A file left by an earlier run would make the final check fail.
  std::remove(Unused.c_str());
  const struct {
    std::string Path;
    int Frames;
    std::string Error;
  } Cases[] = {
      {"/nonexistent/folder/a.gif", 1, "/nonexistent/folder/a.gif: No such file or directory"},
      {"/dev/full", 3, "/dev/full: No space left on device"},
      {Broken, 3, Broken + ": Broken pipe"},
      {Unused, 0, ""},
  };
  const std::vector<U8> Pixels(ScreenBytes, 7);
  for (const auto& C : Cases) {
    std::string Error;
    auto Recorder = GifRecorder::Open(C.Path, Error);
    // Open is expected to succeed even for the missing folder; the error is looked for in Close.
    ASSERT_TRUE(Recorder) << Error;
    for (int F = 0; F < C.Frames; ++F)
      Recorder->AddFrame(ScreenWidth, ScreenHeight, Pixels.data(), DefaultPalette(), F);
    EXPECT_EQ(Recorder->Close(), C.Error) << C.Path;
  }
  // Kept open until here because the Broken path names this very descriptor.
  close(Pipe[1]);
  EXPECT_NE(access(Unused.c_str(), F_OK), 0) << "a recording with no frame left a file";
}

}  // namespace
