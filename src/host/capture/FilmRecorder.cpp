#include "host/capture/FilmRecorder.h"

#include <algorithm>
#include <array>
#include <new>
#include <system_error>
#include <vector>

#include "host/capture/HalfWritten.h"

struct FilmRecorder::Frame {
  int Width, Height;
  std::vector<U8> Pixels;   // palette indices, or
  std::vector<U8> Triples;  // red, green and blue of a true-colour picture
  PaletteTable Palette;
  I64 Index;
  std::size_t Bytes() const { return Pixels.size() + Triples.size(); }
};

#ifdef FLYOVER_FILM
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace {

// What each kind is written with: the muxer, the encoder and the pixels it
// is given.
struct FilmCodec {
  RecordingKind Kind;
  const char* Extension;
  const char* Muxer;
  const char* Encoder;
  const char* Named;  // as a person knows the codec
  AVPixelFormat Pixels;
};

// FFV1 takes the pictures' RGB as it is, so that Matroska keeps them exactly.
constexpr FilmCodec FilmCodecs[] = {
    {RecordingKind::Mp4, ".mp4", "mp4", "libx264", "H.264", AV_PIX_FMT_YUV420P},
    {RecordingKind::WebM, ".webm", "webm", "libvpx-vp9", "VP9", AV_PIX_FMT_YUV420P},
    {RecordingKind::Mkv, ".mkv", "matroska", "ffv1", "FFV1", AV_PIX_FMT_BGR0},
};

const FilmCodec& CodecOf(RecordingKind Kind) {
  for (const FilmCodec& C : FilmCodecs)
    if (C.Kind == Kind) return C;
  return FilmCodecs[0];
}

bool Installed(const FilmCodec& C) {
  return avcodec_find_encoder_by_name(C.Encoder) && av_guess_format(C.Muxer, nullptr, nullptr);
}

std::string ErrorText(int Code) {
  char Text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(Code, Text, sizeof Text);
  return Text;
}

// The encoders' own threads: a fixed number, so that the film's bytes do
// not depend on the machine or on --threads.
constexpr const char* EncoderThreads = "4";

}  // namespace

std::string FilmEncoderMissing(RecordingKind Kind) {
  const FilmCodec& Wanted = CodecOf(Kind);
  if (Installed(Wanted)) return {};
  std::string Available = ".gif";
  for (const FilmCodec& C : FilmCodecs)
    if (Installed(C)) Available += std::string(", ") + C.Extension;
  return std::string(Wanted.Extension) + " needs the " + Wanted.Named + " encoder " +
         Wanted.Encoder + ", which the installed FFmpeg libraries lack; they record " + Available;
}

// The file, the encoder and the converter; used by the worker thread only.
struct FilmRecorder::Encoder {
  FilmSettings Settings;
  const FilmCodec& Codec = CodecOf(Settings.Kind);
  AVFormatContext* Format = nullptr;
  AVCodecContext* Context = nullptr;
  AVStream* Stream = nullptr;
  AVFrame* Converted = nullptr;
  AVPacket* Packet = nullptr;
  SwsContext* Scaler = nullptr;
  std::vector<U8> Rgb;
  bool Made = false;     // the file was created
  bool Written = false;  // a packet reached it
  std::string Error;

  OutputThread* Thread = nullptr;

  explicit Encoder(FilmSettings S) : Settings(std::move(S)) {}

  bool Fail(const std::string& Why) {
    if (Error.empty())
      Error = Settings.Path + ": " +
              (Thread->GivenUp() ? "not finished: the output took nothing more" : Why);
    return false;
  }

  // Asked by the libraries before each write: the last one went through,
  // and whether the film was given up (which ends a write blocked by the
  // thread's wake-up).
  static int GivenUp(void* Self) {
    OutputThread& T = *static_cast<Encoder*>(Self)->Thread;
    T.Progressed();
    return T.GivenUp() ? 1 : 0;
  }
  bool Check(int Status, const char* What) {
    if (Status < 0) {
      // A failed write says so by its own error number (a full disk).
      const int Io = Format && Format->pb ? Format->pb->error : 0;
      return Fail(Io < 0 ? ErrorText(Io) : std::string(What) + ": " + ErrorText(Status));
    }
    return Error.empty();
  }

  void Start(int Width, int Height) {
    if (avformat_alloc_output_context2(&Format, nullptr, Codec.Muxer, Settings.Path.c_str()) < 0)
      return void(Fail("no muxer for it"));
    // No time, version or random identifier goes into the file.
    Format->flags |= AVFMT_FLAG_BITEXACT;
    const AVCodec* Found = avcodec_find_encoder_by_name(Codec.Encoder);
    if (!Found) return void(Fail(FilmEncoderMissing(Settings.Kind)));
    Context = avcodec_alloc_context3(Found);
    Converted = av_frame_alloc();
    Packet = av_packet_alloc();
    if (!Context || !Converted || !Packet) return void(Fail("out of memory"));
    Context->width = Width;
    Context->height = Height;
    Context->time_base = {1, Settings.Rate};
    Context->framerate = {Settings.Rate, 1};
    Context->pix_fmt = Codec.Pixels;
    Context->flags |= AV_CODEC_FLAG_BITEXACT;
    if (Format->oformat->flags & AVFMT_GLOBALHEADER) Context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (Codec.Pixels == AV_PIX_FMT_YUV420P) {
      // As the converter makes them: the video range, BT.601's matrix.
      Context->color_range = AVCOL_RANGE_MPEG;
      Context->colorspace = AVCOL_SPC_SMPTE170M;
      // A key picture every two seconds, to seek by.
      Context->gop_size = 2 * Settings.Rate;
    }
    const int Quality =
        Settings.Quality >= 0 ? Settings.Quality : DefaultFilmQuality(Settings.Kind);
    AVDictionary* Options = nullptr;
    av_dict_set(&Options, "threads", EncoderThreads, 0);
    switch (Settings.Kind) {
      case RecordingKind::Mp4:
        av_dict_set(&Options, "preset", "veryfast", 0);
        av_dict_set_int(&Options, "crf", Quality, 0);
        break;
      case RecordingKind::WebM:
        // Constant quality, at a speed that keeps up with the flight.
        av_dict_set(&Options, "b", "0", 0);
        av_dict_set_int(&Options, "crf", Quality, 0);
        av_dict_set(&Options, "deadline", "realtime", 0);
        av_dict_set(&Options, "cpu-used", "8", 0);
        av_dict_set(&Options, "row-mt", "1", 0);
        break;
      default:
        // Every picture whole by itself, in slices coded side by side.
        av_dict_set(&Options, "level", "3", 0);
        av_dict_set(&Options, "slices", "4", 0);
        av_dict_set(&Options, "g", "1", 0);
        break;
    }
    const int Opened = avcodec_open2(Context, Found, &Options);
    av_dict_free(&Options);
    if (!Check(Opened, Codec.Encoder)) return;
    Stream = avformat_new_stream(Format, nullptr);
    if (!Stream) return void(Fail("out of memory"));
    Stream->time_base = Context->time_base;
    Stream->avg_frame_rate = Context->framerate;
    if (!Check(avcodec_parameters_from_context(Stream->codecpar, Context), Codec.Encoder)) return;
    Converted->format = Context->pix_fmt;
    Converted->width = Width;
    Converted->height = Height;
    if (!Check(av_frame_get_buffer(Converted, 0), "out of memory")) return;
    Format->interrupt_callback = {GivenUp, this};
    if (const int Status = avio_open2(&Format->pb, Settings.Path.c_str(), AVIO_FLAG_WRITE,
                                      &Format->interrupt_callback, nullptr);
        Status < 0)
      return void(Fail(ErrorText(Status)));
    Made = true;
    AVDictionary* Muxing = nullptr;
    // The index at the front, so that the film plays while it downloads.
    if (Settings.Kind == RecordingKind::Mp4) av_dict_set(&Muxing, "movflags", "+faststart", 0);
    const int Header = avformat_write_header(Format, &Muxing);
    av_dict_free(&Muxing);
    Check(Header, "header");
  }

  // Writes the packets the encoder has ready.
  bool Drain() {
    for (;;) {
      const int Status = avcodec_receive_packet(Context, Packet);
      if (Status == AVERROR(EAGAIN) || Status == AVERROR_EOF) return true;
      if (!Check(Status, Codec.Encoder)) return false;
      av_packet_rescale_ts(Packet, Context->time_base, Stream->time_base);
      Packet->stream_index = Stream->index;
      const int Wrote = av_interleaved_write_frame(Format, Packet);
      if (!Check(Wrote, "write")) return false;
      Written = true;
    }
  }

  void Write(const Frame& F) {
    if (!Format && Error.empty())
      Start(Settings.Width ? Settings.Width : F.Width & ~1,
            Settings.Height ? Settings.Height : F.Height & ~1);
    if (!Error.empty()) return;
    // The palette's colours, then scaled and converted to the encoder's
    // pixels: pixel for pixel by whole factors, smoothly otherwise; exact
    // rounding, the same on every processor.
    if (F.Triples.empty()) {
      std::array<std::array<U8, 3>, 256> Colours;
      for (std::size_t E = 0; E < Colours.size(); ++E)
        for (std::size_t C = 0; C < 3; ++C) Colours[E][C] = WidenComponent(F.Palette[E * 3 + C]);
      Rgb.resize(F.Pixels.size() * 3);
      U8* Out = Rgb.data();
      for (const U8 Index : F.Pixels)
        Out = std::copy(Colours[Index].begin(), Colours[Index].end(), Out);
    }
    const U8* Source[] = {F.Triples.empty() ? Rgb.data() : F.Triples.data()};
    const bool Whole = Context->width % F.Width == 0 && Context->height % F.Height == 0;
    Scaler = sws_getCachedContext(
        Scaler, F.Width, F.Height, AV_PIX_FMT_RGB24, Context->width, Context->height,
        Context->pix_fmt,
        (Whole ? SWS_POINT : SWS_BICUBIC) | SWS_ACCURATE_RND | SWS_BITEXACT | SWS_FULL_CHR_H_INT,
        nullptr, nullptr, nullptr);
    if (!Scaler) return void(Fail("no converter to " + std::string(Codec.Encoder) + "'s pixels"));
    if (!Check(av_frame_make_writable(Converted), "out of memory")) return;
    const int Stride[] = {F.Width * 3};
    sws_scale(Scaler, Source, Stride, 0, F.Height, Converted->data, Converted->linesize);
    Converted->pts = F.Index;
    if (Check(avcodec_send_frame(Context, Converted), Codec.Encoder)) Drain();
  }

  void Finish() {
    if (Context && Format && Format->pb && Error.empty() &&
        Check(avcodec_send_frame(Context, nullptr), Codec.Encoder) && Drain())
      Check(av_write_trailer(Format), "trailer");
    if (Format && Format->pb) {
      // What is still buffered, and whether the file took it.
      avio_flush(Format->pb);
      if (Format->pb->error < 0) Check(Format->pb->error, "write");
      avio_closep(&Format->pb);
    }
    avformat_free_context(Format);
    avcodec_free_context(&Context);
    av_frame_free(&Converted);
    av_packet_free(&Packet);
    sws_freeContext(Scaler);
    Format = nullptr;
    Scaler = nullptr;
    // A Matroska film cut short still plays up to its last whole picture;
    // an MP4 without its index plays nothing, and neither does a film
    // without a picture.
    if (Made && !Error.empty() && (Settings.Kind == RecordingKind::Mp4 || !Written))
      DiscardHalfWritten(Settings.Path);
  }
};

#else
// A build without FFmpeg's libraries (a cross-build) records no film.
std::string FilmEncoderMissing(RecordingKind) {
  return "this build was made without FFmpeg's libraries; it records .gif";
}

struct FilmRecorder::Encoder {
  FilmSettings Settings;
  OutputThread* Thread = nullptr;
  std::string Error = Settings.Path + ": " + FilmEncoderMissing(Settings.Kind);
  explicit Encoder(FilmSettings S) : Settings(std::move(S)) {}
  void Write(const Frame&) {}
  void Finish() {}
};
#endif

std::unique_ptr<FilmRecorder> FilmRecorder::Open(const FilmSettings& Settings, std::string& Error) {
#ifdef FLYOVER_FILM
  // The libraries' own chatter would break the rule of one line a fault:
  // their failures are told by what they return.
  av_log_set_level(AV_LOG_QUIET);
#endif
  auto Output = std::make_unique<Encoder>(Settings);
  try {
    return std::unique_ptr<FilmRecorder>(new FilmRecorder(std::move(Output)));
  } catch (const std::system_error& Failure) {
    Error = Settings.Path + ": the recorder cannot start: " + Failure.code().message();
    return nullptr;
  }
}

FilmRecorder::FilmRecorder(std::unique_ptr<Encoder> Out) : Output(std::move(Out)) {
  Output->Thread = &Frames.Thread();
  Frames.Start(
      [this](std::unique_ptr<Frame> Next) {
        try {
          Output->Write(*Next);
        } catch (const std::bad_alloc&) {
          // No memory for a picture's colours: the film is cut short, and
          // the pictures still queued are let go.
          if (Output->Error.empty()) Output->Error = Output->Settings.Path + ": out of memory";
        }
      },
      [this] { Output->Finish(); });
}

FilmRecorder::~FilmRecorder() { Close(); }

const std::string& FilmRecorder::Path() const { return Output->Settings.Path; }
int FilmRecorder::Rate() const { return Output->Settings.Rate; }

void FilmRecorder::AddFrame(const Picture& Shown, I64 Index, const std::function<void()>& Waiting) {
  if (Index <= LastIndex) return;
  LastIndex = Index;
  auto F = std::make_unique<Frame>();
  F->Width = Shown.Width;
  F->Height = Shown.Height;
  const std::size_t Count =
      static_cast<std::size_t>(Shown.Width) * static_cast<std::size_t>(Shown.Height);
  if (Shown.Format == PixelFormat::Argb) {
    F->Triples.resize(Count * 3);
    for (std::size_t K = 0; K < Count; ++K)
      for (std::size_t C = 0; C < 3; ++C)
        F->Triples[K * 3 + C] = static_cast<U8>(Shown.Colours[K] >> (16 - 8 * C));
  } else {
    F->Pixels.assign(Shown.Pixels, Shown.Pixels + Count);
  }
  F->Palette = *Shown.Palette;
  F->Index = Index;
  const std::size_t Bytes = F->Bytes();
  Frames.Add(std::move(F), Bytes, Waiting);
}

std::string FilmRecorder::Close() {
  Frames.Close();
  return Output->Error;
}
