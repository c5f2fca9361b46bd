#include "host/capture/GifRecorder.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <system_error>
#include <utility>

#include "host/capture/HalfWritten.h"
#include "platform/Platform.h"

struct GifRecorder::Frame {
  int Width, Height;
  std::vector<U8> Pixels;
  PaletteTable Palette;
  double Seconds;
};

// The file and what has been written to it; used by the worker thread only.
struct GifRecorder::Encoder {
  std::string Path;
  OutputThread* Thread = nullptr;
  std::FILE* Stream = nullptr;
  GifFileType* File = nullptr;
  PaletteTable ScreenPalette{};
  int Width = ScreenWidth, Height = ScreenHeight;  // of the recording: its first frame's
  std::vector<U8> Scaled;
  std::unique_ptr<Frame> Held;  // written once the next frame tells its delay
  int HeldDelay = 0;            // centiseconds, for the last frame
  int WriteError = 0;           // errno of the first failed write
  std::string Error;

  // giflib's writes go through here, so that a failure is told by its own
  // error number (a broken pipe is no full disk).
  static int Put(GifFileType* Gif, const GifByteType* Bytes, int Length) {
    auto* Self = static_cast<Encoder*>(Gif->UserData);
    if (!Self->Thread->GivenUp() && std::fwrite(Bytes, 1, static_cast<std::size_t>(Length),
                                                Self->Stream) == static_cast<std::size_t>(Length)) {
      Self->Thread->Progressed();
      return Length;
    }
    if (!Self->WriteError) Self->WriteError = errno;
    return 0;
  }

  void Fail(const char* Why) {
    if (Error.empty())
      Error = Path + ": " +
              (Thread->GivenUp() ? Stalled
               : WriteError      ? std::strerror(WriteError)
                                 : Why);
  }
  static constexpr const char* Stalled = "not finished: the output took nothing more";

  bool Check(int Status) {
    if (Status != GIF_OK) Fail(GifErrorString(File->Error));
    return Error.empty();
  }

  // The file is made with the first frame: a run that shows none leaves none.
  bool Create() {
    Stream = std::fopen(Path.c_str(), "wb");
    if (!Stream) {
      Error = Path + ": " + (Thread->GivenUp() ? Stalled : std::strerror(errno));
      return false;
    }
    int Status = 0;
    File = EGifOpen(this, Put, &Status);
    if (!File) Error = Path + ": " + GifErrorString(Status);
    return File != nullptr;
  }

  static ColorMapObject* Colours(const PaletteTable& Palette) {
    std::array<GifColorType, 256> Entries{};
    for (std::size_t E = 0; E < 256; ++E)
      Entries[E] = {WidenComponent(Palette[E * 3]), WidenComponent(Palette[E * 3 + 1]),
                    WidenComponent(Palette[E * 3 + 2])};
    return GifMakeMapObject(256, Entries.data());
  }

  void Start(const PaletteTable& Palette) {
    if (!Create()) return;
    ScreenPalette = Palette;
    EGifSetGifVersion(File, true);
    ColorMapObject* Map = Colours(Palette);
    const bool Written = Check(EGifPutScreenDesc(File, Width, Height, 8, 0, Map));
    GifFreeMapObject(Map);
    if (!Written) return;
    // Loop for ever.
    static const unsigned char Application[] = "NETSCAPE2.0";
    static const unsigned char Loop[] = {1, 0, 0};
    if (Check(EGifPutExtensionLeader(File, APPLICATION_EXT_FUNC_CODE)) &&
        Check(EGifPutExtensionBlock(File, 11, Application)) &&
        Check(EGifPutExtensionBlock(File, 3, Loop)))
      Check(EGifPutExtensionTrailer(File));
  }

  // F's pixels at the recording's size, nearest neighbours where it has
  // another.
  U8* Fitted(Frame& F) {
    if (F.Width == Width && F.Height == Height) return F.Pixels.data();
    Scaled.resize(static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height));
    for (int Y = 0; Y < Height; ++Y) {
      const U8* Row = F.Pixels.data() + I64{Y} * F.Height / Height * F.Width;
      for (int X = 0; X < Width; ++X)
        Scaled[static_cast<std::size_t>(Y * Width + X)] = Row[I64{X} * F.Width / Width];
    }
    return Scaled.data();
  }

  void Write(Frame& F, int Delay) {
    if (!Stream && Error.empty()) {
      Width = F.Width;
      Height = F.Height;
      Start(F.Palette);
    }
    if (!Error.empty()) return;
    GraphicsControlBlock Control{};
    Control.DisposalMode = DISPOSE_DO_NOT;
    Control.DelayTime = std::clamp(Delay, 0, 65535);
    Control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType Extension[4];
    const std::size_t Length = EGifGCBToExtension(&Control, Extension);
    if (!Check(EGifPutExtension(File, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(Length), Extension)))
      return;
    // A palette of its own only for a frame whose palette changed.
    ColorMapObject* Map = F.Palette == ScreenPalette ? nullptr : Colours(F.Palette);
    const bool Described = Check(EGifPutImageDesc(File, 0, 0, Width, Height, false, Map));
    if (Map) GifFreeMapObject(Map);
    U8* Pixels = Fitted(F);
    for (int Y = 0; Described && Y < Height; ++Y)
      if (!Check(EGifPutLine(File, Pixels + I64{Y} * Width, Width))) return;
  }

  // Delays are rounded on the running time, so that they add up to it.
  static int Centiseconds(double Seconds) { return static_cast<int>(std::lround(Seconds * 100)); }

  void Take(std::unique_ptr<Frame> Next) {
    if (Held) {
      HeldDelay = Centiseconds(Next->Seconds) - Centiseconds(Held->Seconds);
      Write(*Held, HeldDelay);
    }
    Held = std::move(Next);
  }

  void Finish() {
    if (Held) Write(*Held, HeldDelay);
    if (File) {
      int Status = 0;
      if (EGifCloseFile(File, &Status) != GIF_OK) Fail(GifErrorString(Status));
    }
    if (Stream && std::fclose(Stream) != 0) {
      if (!WriteError) WriteError = errno;
      Fail("cannot be closed");
    }
    const bool Made = Stream != nullptr;
    File = nullptr;
    Stream = nullptr;
    if (Made && !Error.empty()) DiscardHalfWritten(Path);
  }
};

std::unique_ptr<GifRecorder> GifRecorder::Open(const std::string& Path, std::string& Error) {
  auto Output = std::make_unique<Encoder>();
  Output->Path = Path;
  try {
    return std::unique_ptr<GifRecorder>(new GifRecorder(std::move(Output)));
  } catch (const std::system_error& Failure) {
    // Short of memory or threads, the encoder cannot run beside the flight.
    Error = Path + ": the recorder cannot start: " + Failure.code().message();
    return nullptr;
  }
}

GifRecorder::GifRecorder(std::unique_ptr<Encoder> Out) : Output(std::move(Out)) {
  Output->Thread = &Frames.Thread();
  Frames.Start(
      [this](std::unique_ptr<Frame> Next) {
        try {
          Output->Take(std::move(Next));
        } catch (const std::bad_alloc&) {
          // No memory for a frame scaled to the recording's size: the
          // recording is cut short, and the frames still queued are let go.
          if (Output->Error.empty()) Output->Error = Output->Path + ": not finished: out of memory";
        }
      },
      [this] { Output->Finish(); });
}

GifRecorder::~GifRecorder() { Close(); }

const std::string& GifRecorder::Path() const { return Output->Path; }

void GifRecorder::AddFrame(int Width, int Height, const U8* Pixels, const PaletteTable& Palette,
                           double Seconds, const std::function<void()>& Waiting) {
  auto F = std::make_unique<Frame>();
  F->Width = Width;
  F->Height = Height;
  F->Pixels.assign(Pixels,
                   Pixels + static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height));
  F->Palette = Palette;
  F->Seconds = Seconds;
  const std::size_t Bytes = F->Pixels.size();
  Frames.Add(std::move(F), Bytes, Waiting);
}

std::string GifRecorder::Close() {
  Frames.Close();
  return Output->Error;
}
