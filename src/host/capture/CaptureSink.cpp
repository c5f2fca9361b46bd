#include "host/capture/CaptureSink.h"

#include <poll.h>
#include <stdio_ext.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "host/capture/FilmRecorder.h"
#include "host/capture/GifRecorder.h"
#include "host/capture/HalfWritten.h"
#include "host/capture/OutputThread.h"
#include "host/capture/PngFile.h"
#include "host/capture/TraceLine.h"
#include "host/common/ExitCodes.h"
#include "host/common/FilmFrames.h"
#include "platform/Signals.h"

CaptureSink::CaptureSink(CaptureOptions Options, PictureSource& Pictures)
    : Settings(std::move(Options)), Pictures(Pictures) {}

CaptureSink::~CaptureSink() = default;

void CaptureSink::Failed(const std::string& What) { Errors.push_back(What); }

void CaptureSink::TraceFailed(int Cause) {
  Failed((Settings.TracePath.empty() ? std::string("standard output") : Settings.TracePath) + ": " +
         (Cause == StalledCause ? "not finished: the output took nothing more"
          : Cause               ? std::strerror(Cause)
                                : "cannot be written"));
  Settings.Trace = nullptr;
  TraceFile.reset();
  if (TraceMade) DiscardHalfWritten(Settings.TracePath);
}

void CaptureSink::Begin(std::chrono::steady_clock::time_point Now, Platform& Machine) {
  FirstShown = Now;
  RecordingFrom = Now;
  if (!Settings.TracePath.empty()) {
    TraceFile.reset(std::fopen(Settings.TracePath.c_str(), "w"));
    if (!TraceFile) {
      TraceFailed(errno);
      Machine.ExitProcess(OutputFailedExitCode);
    }
    Settings.Trace = TraceFile.get();
    TraceMade = true;
  }
}

void CaptureSink::ShownBetween(Platform& Machine) {
  const auto Now = std::chrono::steady_clock::now();
  if (!FirstShown) Begin(Now, Machine);
  if (!Settings.Film) return;
  const double Seconds = std::chrono::duration<double>(Now - RecordingFrom).count();
  Settings.Film->AddFrame(Pictures.Current(), std::llround(Seconds * Settings.Film->Rate()),
                          [&Machine] { Machine.KeyWaiting(); });
  FilmedBetween = true;
}

void CaptureSink::FilmBetween(U32 Tick, Platform& Machine) {
  const int Fps = Settings.RecordFps.value_or(0);
  const FilmSpan Span = FilmPicturesOfTick(Tick, Fps, Settings.FilmRate);
  for (I64 K = Span.First; K < Span.End; ++K) {
    Pictures.ShownBetween(FilmBlendWeight(K, Tick, Fps, Settings.FilmRate));
    Settings.Film->AddFrame(Pictures.Current(), K, [&Machine] { Machine.KeyWaiting(); });
  }
}

void CaptureSink::Shown(const PresentedFrame& Frame, Platform& Machine) {
  // The tick's own picture, drawn only for what keeps it.
  const bool FilmsTick = Settings.Film && !Settings.FilmRate && !FilmedBetween;
  const bool Kept = Settings.Recorder || FilmsTick || !Settings.PngDirectory.empty() ||
                    !Settings.ScreenshotPath.empty();
  const Picture Image = Kept ? Pictures.Current() : Picture{};
  const auto Now = std::chrono::steady_clock::now();
  if (!FirstShown) Begin(Now, Machine);
  if (!Settings.ScreenshotPath.empty()) {
    const std::size_t Count =
        static_cast<std::size_t>(Image.Width) * static_cast<std::size_t>(Image.Height);
    Last = Image;
    LastPalette = *Image.Palette;
    Last.Palette = &LastPalette;
    if (Image.Format == PixelFormat::Indexed) {
      LastPixels.assign(Image.Pixels, Image.Pixels + Count);
      Last.Pixels = LastPixels.data();
    } else {
      LastColours.assign(Image.Colours, Image.Colours + Count);
      Last.Colours = LastColours.data();
    }
  }
  if (Settings.Recorder) {
    double Seconds = std::chrono::duration<double>(Now - RecordingFrom).count();
    if (Settings.RecordFps)
      Seconds = *Settings.RecordFps > 0 ? (Frame.Number - 1.0) / *Settings.RecordFps : 0;
    // While the recording holds up the frame loop, the run can still be
    // ended: by an interrupt, or by the host's own way (the window's close).
    const auto StillRunning = [&Machine] { Machine.KeyWaiting(); };
    if (Image.Format == PixelFormat::Indexed) {
      Settings.Recorder->AddFrame(Image.Width, Image.Height, Image.Pixels, *Image.Palette, Seconds,
                                  StillRunning);
    } else {
      Dither.Indices(Image, Recorded);
      Settings.Recorder->AddFrame(Image.Width, Image.Height, Recorded.data(), *Image.Palette,
                                  Seconds, StillRunning);
    }
  }
  if (!Settings.PngDirectory.empty()) {
    char Name[32];
    std::snprintf(Name, sizeof Name, "/frame-%06" PRIu32 ".png", Frame.Number);
    const std::string Error = WritePng(Settings.PngDirectory + Name, Image);
    if (!Error.empty()) {
      Failed(Error);
      // A picture that cannot be written will not be the last: stop trying.
      Settings.PngDirectory.clear();
    }
  }
  if (FilmsTick) {
    // One picture a tick, numbered by the tick where the ticks are steady.
    const double Seconds = std::chrono::duration<double>(Now - RecordingFrom).count();
    Settings.Film->AddFrame(
        Image,
        Settings.RecordFps ? I64{Frame.Number} - 1 : std::llround(Seconds * Settings.Film->Rate()),
        [&Machine] { Machine.KeyWaiting(); });
  }
  // After the tick's own picture has gone to the other outputs.
  if (Settings.Film && Settings.FilmRate > 0) FilmBetween(Frame.Number, Machine);
  FilmedBetween = false;
  // Last, so that a run ended by it has traced no frame it did not capture.
  if (Settings.Trace) {
    const std::string Line = TraceLine(Frame) + "\n";
    errno = 0;
    if (std::fputs(Line.c_str(), Settings.Trace) < 0 ||
        (Settings.FlushEachLine && std::fflush(Settings.Trace) != 0)) {
      // Blocked in a write nobody took until an interrupt ended the wait:
      // the run was interrupted, and the trace is the output it cut short.
      const bool Interrupted = errno == EINTR && InterruptRequested();
      TraceFailed(Interrupted ? StalledCause : errno);
      Machine.ExitProcess(Interrupted ? InterruptExitCode : OutputFailedExitCode);
    }
  }
}

std::string CaptureSink::FreeName(const std::string& Folder, const std::string& Extension) {
  const std::time_t Now = std::time(nullptr);
  std::tm Local{};
  localtime_r(&Now, &Local);
  char Stamp[32];
  std::strftime(Stamp, sizeof Stamp, "flyover-%Y-%m-%d-%H%M%S", &Local);
  const std::filesystem::path Where = Folder;
  // Two in one second are told apart by a number.
  std::filesystem::path Path = Where / (std::string(Stamp) + Extension);
  // A name that cannot even be looked at counts as free: the write then
  // says what is wrong.
  std::error_code Unreadable;
  for (int N = 2; std::filesystem::exists(Path, Unreadable); ++N)
    Path = Where / (std::string(Stamp) + "-" + std::to_string(N) + Extension);
  return Path.string();
}

std::string CaptureSink::Say(const std::string& Said, Platform& Machine) {
  const std::string Line = "flyover: " + Said + "\n";
  Machine.WriteStandardError(Line.c_str(), Line.size());
  return Said;
}

namespace {
// Shown with each pixel Across x Down pixels large, held in Pixels or Colours.
Picture Enlarged(const Picture& Shown, int Across, int Down, std::vector<U8>& Pixels,
                 std::vector<U32>& Colours) {
  Picture Large = Shown;
  Large.Width = Shown.Width * Across;
  Large.Height = Shown.Height * Down;
  const auto Fill = [&](auto* From, auto& Into) {
    Into.resize(static_cast<std::size_t>(Large.Width) * static_cast<std::size_t>(Large.Height));
    auto Out = Into.begin();
    for (int Y = 0; Y < Large.Height; ++Y) {
      const auto* Row = From + static_cast<std::ptrdiff_t>(Y / Down) * Shown.Width;
      for (int X = 0; X < Large.Width; ++X) *Out++ = Row[X / Across];
    }
    return Into.data();
  };
  if (Shown.Format == PixelFormat::Indexed)
    Large.Pixels = Fill(Shown.Pixels, Pixels);
  else
    Large.Colours = Fill(Shown.Colours, Colours);
  return Large;
}
}  // namespace

std::string CaptureSink::Screenshot(const std::string& Folder, Platform& Machine, int Across,
                                    int Down) {
  std::vector<U8> Pixels;
  std::vector<U32> Colours;
  Picture Image = Pictures.Current();
  if (Across > 1 || Down > 1) Image = Enlarged(Image, Across, Down, Pixels, Colours);
  const std::string Path = FreeName(Folder, ".png");
  const std::string Error = WritePng(Path, Image);
  if (!Error.empty()) KeyOutputFailed = true;
  return Say(Error.empty() ? "screenshot written to " + Path : "screenshot not written: " + Error,
             Machine);
}

std::string CaptureSink::ToggleRecording(const std::string& Folder, FilmSettings Film,
                                         Platform& Machine) {
  if (KeyedGif || KeyedFilm) {
    const std::string Path = KeyedGif ? KeyedGif->Path() : KeyedFilm->Path();
    const std::string Error = KeyedGif ? KeyedGif->Close() : KeyedFilm->Close();
    Settings.Recorder = nullptr;
    Settings.Film = nullptr;
    KeyedGif.reset();
    KeyedFilm.reset();
    if (!Error.empty()) KeyOutputFailed = true;
    return Say(Error.empty() ? "recording written to " + Path : "recording not written: " + Error,
               Machine);
  }
  if (Settings.Recorder || Settings.Film)
    return "recording already, to " +
           (Settings.Recorder ? Settings.Recorder->Path() : Settings.Film->Path()) + " (--record)";
  // The recorders make their file with the first picture: a folder that
  // takes none is found now, not when the recording stops.
  const std::string Where = Folder.empty() ? "." : Folder;
  if (access(Where.c_str(), W_OK | X_OK) != 0) {
    KeyOutputFailed = true;
    return Say("recording not started: " + Where + ": " + std::strerror(errno), Machine);
  }
  Film.Kind = RecordingKind::Mp4;
  const bool Filmed = FilmEncoderMissing(Film.Kind).empty();
  Film.Path = FreeName(Folder, Filmed ? ".mp4" : ".gif");
  std::string Error;
  if (Filmed)
    KeyedFilm = FilmRecorder::Open(Film, Error);
  else
    KeyedGif = GifRecorder::Open(Film.Path, Error);
  if (!KeyedGif && !KeyedFilm) {
    KeyOutputFailed = true;
    return Say("recording not started: " + Error, Machine);
  }
  Settings.Recorder = KeyedGif.get();
  Settings.Film = KeyedFilm.get();
  RecordingFrom = std::chrono::steady_clock::now();
  return Say("recording to " + Film.Path, Machine);
}

int CaptureSink::Finish(int ExitCode, Platform& Machine) {
  // A key's recording going at the end is closed and said as its key does.
  if (KeyedGif || KeyedFilm) ToggleRecording("", {}, Machine);
  if (Settings.Recorder) {
    const std::string Error = Settings.Recorder->Close();
    if (!Error.empty()) Failed(Error);
  }
  if (Settings.Film) {
    const std::string Error = Settings.Film->Close();
    if (!Error.empty()) Failed(Error);
  }
  if (!Settings.ScreenshotPath.empty() && Last.Width > 0) {
    const std::string Error = WritePng(Settings.ScreenshotPath, Last);
    if (!Error.empty()) Failed(Error);
  }
  // Interrupted, the run does not wait on a trace that nobody takes any
  // more (a pipe nobody reads): what it still holds is let go, and named.
  if (Settings.Trace && InterruptRequested()) {
    pollfd Room{fileno(Settings.Trace), POLLOUT, 0};
    const auto Wait =
        std::chrono::duration_cast<std::chrono::milliseconds>(OutputThread::StallLimit);
    if (poll(&Room, 1, static_cast<int>(Wait.count())) != 1 || !(Room.revents & POLLOUT)) {
      __fpurge(Settings.Trace);
      TraceFailed(StalledCause);
      if (ExitCode == 0) ExitCode = InterruptExitCode;
    }
  }
  errno = 0;
  if (Settings.Trace && std::fflush(Settings.Trace) != 0) {
    // Blocked in the last write until an interrupt came.
    const bool Interrupted = errno == EINTR && InterruptRequested();
    TraceFailed(Interrupted ? StalledCause : errno);
    if (Interrupted && ExitCode == 0) ExitCode = InterruptExitCode;
  }
  if (TraceFile) {
    errno = 0;
    if (std::fclose(TraceFile.release()) != 0) TraceFailed(errno);
  }
  std::vector<std::string> Lines;
  for (const std::string& Error : Errors) Lines.push_back("flyover: " + Error + "\n");
  // A run that ended well with no frame says why its files are missing;
  // a failed one has said why it ended.
  if (!FirstShown && ExitCode == 0) {
    std::vector<std::string> Missing;
    if (!Settings.TracePath.empty()) Missing.push_back(Settings.TracePath);
    if (Settings.Recorder) Missing.push_back(Settings.Recorder->Path());
    if (Settings.Film) Missing.push_back(Settings.Film->Path());
    if (!Settings.PngDirectory.empty()) Missing.push_back(Settings.PngDirectory + "/frame-*.png");
    if (!Settings.ScreenshotPath.empty()) Missing.push_back(Settings.ScreenshotPath);
    std::string Line = "flyover: no frame was shown, so nothing was written to";
    for (std::size_t I = 0; I < Missing.size(); ++I)
      Line += (I == 0 ? " " : I + 1 == Missing.size() ? " or " : ", ") + Missing[I];
    if (!Missing.empty()) Lines.push_back(Line + "\n");
  }
  for (const std::string& Line : Lines) Machine.WriteStandardError(Line.c_str(), Line.size());
  const bool AnyFailed = !Errors.empty() || KeyOutputFailed;
  return AnyFailed && ExitCode == 0 ? OutputFailedExitCode : ExitCode;
}
