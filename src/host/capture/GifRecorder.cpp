#include "host/capture/GifRecorder.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "host/capture/HalfWritten.h"

struct GifRecorder::Frame {
  int Width, Height;
  std::vector<U8> Pixels;
  PaletteTable Palette;
  double Seconds;
};

// The file and what has been written to it; used by the worker thread only.
struct GifRecorder::Encoder {
  std::string Path;
  GifFileType* File = nullptr;
  bool Started = false;
  PaletteTable ScreenPalette{};
  int Width = ScreenWidth, Height = ScreenHeight;  // of the recording: its first frame's
  std::vector<U8> Scaled;
  std::unique_ptr<Frame> Held;  // written once the next frame tells its delay
  int HeldDelay = 0;            // centiseconds, for the last frame
  std::string Error;

  bool Check(int Status) {
    if (Status == GIF_OK || !Error.empty()) return Error.empty();
    Error = "cannot write " + Path + ": " + GifErrorString(File->Error);
    return false;
  }

  static ColorMapObject* Colours(const PaletteTable& Palette) {
    std::array<GifColorType, 256> Entries{};
    for (std::size_t E = 0; E < 256; ++E)
      Entries[E] = {WidenComponent(Palette[E * 3]), WidenComponent(Palette[E * 3 + 1]),
                    WidenComponent(Palette[E * 3 + 2])};
    return GifMakeMapObject(256, Entries.data());
  }

  void Start(const PaletteTable& Palette) {
    Started = true;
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
    if (!Started) {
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
    if (!Started) Start(DefaultPalette());
    int Status = 0;
    if (EGifCloseFile(File, &Status) != GIF_OK && Error.empty())
      Error = "cannot write " + Path + ": " + GifErrorString(Status);
    File = nullptr;
    if (!Error.empty()) DiscardHalfWritten(Path);
  }
};

std::unique_ptr<GifRecorder> GifRecorder::Open(const std::string& Path, std::string& Error) {
  const int Descriptor = open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (Descriptor < 0) {
    Error = Path + ": " + std::strerror(errno);
    return nullptr;
  }
  int Status = 0;
  GifFileType* File = EGifOpenFileHandle(Descriptor, &Status);
  if (!File) {
    close(Descriptor);
    Error = Path + ": " + GifErrorString(Status);
    return nullptr;
  }
  auto Output = std::make_unique<Encoder>();
  Output->Path = Path;
  Output->File = File;
  return std::unique_ptr<GifRecorder>(new GifRecorder(std::move(Output)));
}

GifRecorder::GifRecorder(std::unique_ptr<Encoder> Out)
    : Output(std::move(Out)), Worker(&GifRecorder::Encode, this) {}

GifRecorder::~GifRecorder() { Close(); }

void GifRecorder::AddFrame(int Width, int Height, const U8* Pixels, const PaletteTable& Palette,
                           double Seconds) {
  auto F = std::make_unique<Frame>();
  F->Width = Width;
  F->Height = Height;
  F->Pixels.assign(Pixels,
                   Pixels + static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height));
  F->Palette = Palette;
  F->Seconds = Seconds;
  {
    // Paced, the encoder keeps up with the exact picture; unpaced, or with
    // large pictures, the frame loop waits for it rather than queueing the
    // whole flight in memory.
    std::unique_lock<std::mutex> Guard(Lock);
    Room.wait(Guard, [this] {
      return Queue.empty() || (Queue.size() < MostQueued && QueuedBytes < MostQueuedBytes);
    });
    QueuedBytes += F->Pixels.size();
    Queue.push_back(std::move(F));
  }
  Ready.notify_one();
}

void GifRecorder::Encode() {
  for (;;) {
    std::unique_ptr<Frame> Next;
    {
      std::unique_lock<std::mutex> Guard(Lock);
      Ready.wait(Guard, [this] { return Closing || !Queue.empty(); });
      if (Queue.empty()) break;
      Next = std::move(Queue.front());
      Queue.pop_front();
      QueuedBytes -= Next->Pixels.size();
    }
    Room.notify_one();
    Output->Take(std::move(Next));
  }
  Output->Finish();
}

std::string GifRecorder::Close() {
  if (!Closed) {
    {
      std::lock_guard<std::mutex> Guard(Lock);
      Closing = true;
    }
    Ready.notify_one();
    Worker.join();
    Closed = true;
  }
  return Output->Error;
}
