#include "host/capture/CaptureSink.h"

#include <algorithm>
#include <cinttypes>
#include <ctime>
#include <filesystem>

#include "host/ExitCodes.h"
#include "host/capture/GifRecorder.h"
#include "host/capture/PngFile.h"
#include "host/capture/TraceLine.h"

CaptureSink::CaptureSink(CaptureOptions Options) : Settings(std::move(Options)) {}

void CaptureSink::Failed(const std::string& What) {
  // Each output that failed is named once: the trace fails again at every
  // frame, the others once each.
  if (std::find(Errors.begin(), Errors.end(), What) == Errors.end()) Errors.push_back(What);
}

void CaptureSink::Add(const PresentedFrame& Frame, const Picture& Shown) {
  const auto Now = std::chrono::steady_clock::now();
  if (!FirstShown) FirstShown = Now;
  if (!Settings.ScreenshotPath.empty()) {
    LastWidth = Shown.Width;
    LastHeight = Shown.Height;
    LastPixels.assign(Shown.Pixels, Shown.Pixels + Shown.Width * Shown.Height);
    LastPalette = *Shown.Palette;
  }
  if (Settings.Trace) {
    const std::string Line = TraceLine(Frame) + "\n";
    if (std::fputs(Line.c_str(), Settings.Trace) < 0 ||
        (Settings.FlushEachLine && std::fflush(Settings.Trace) != 0))
      Failed("cannot write the trace");
  }
  if (Settings.Recorder) {
    double Seconds = std::chrono::duration<double>(Now - *FirstShown).count();
    if (Settings.RecordFps)
      Seconds = *Settings.RecordFps > 0 ? (Frame.Number - 1.0) / *Settings.RecordFps : 0;
    Settings.Recorder->AddFrame(Shown.Width, Shown.Height, Shown.Pixels, *Shown.Palette, Seconds);
  }
  if (!Settings.PngDirectory.empty()) {
    char Name[32];
    std::snprintf(Name, sizeof Name, "/frame-%06" PRIu32 ".png", Frame.Number);
    const std::string Error = WritePng(Settings.PngDirectory + Name, Shown.Width, Shown.Height,
                                       Shown.Pixels, Shown.Palette);
    if (!Error.empty()) {
      Failed(Error);
      // A picture that cannot be written will not be the last: stop trying.
      Settings.PngDirectory.clear();
    }
  }
}

void CaptureSink::Screenshot(const std::string& Folder, const Picture& Shown, Platform& Machine) {
  const std::time_t Now = std::time(nullptr);
  std::tm Local{};
  localtime_r(&Now, &Local);
  char Stamp[32];
  std::strftime(Stamp, sizeof Stamp, "flyover-%Y-%m-%d-%H%M%S", &Local);
  const std::filesystem::path Where = Folder;
  // Two screenshots in one second are told apart by a number.
  std::filesystem::path Path = Where / (std::string(Stamp) + ".png");
  // A name that cannot even be looked at counts as free: the write then
  // says what is wrong.
  std::error_code Unreadable;
  for (int N = 2; std::filesystem::exists(Path, Unreadable); ++N)
    Path = Where / (std::string(Stamp) + "-" + std::to_string(N) + ".png");
  const std::string Error =
      WritePng(Path.string(), Shown.Width, Shown.Height, Shown.Pixels, Shown.Palette);
  const std::string Line = Error.empty() ? "flyover: screenshot written to " + Path.string() + "\n"
                                         : "flyover: screenshot not written: " + Error + "\n";
  Machine.WriteStandardError(Line.c_str(), Line.size());
}

int CaptureSink::Finish(int ExitCode, Platform& Machine) {
  if (Settings.Recorder) {
    const std::string Error = Settings.Recorder->Close();
    if (!Error.empty()) Failed(Error);
  }
  if (!Settings.ScreenshotPath.empty() && !LastPixels.empty()) {
    const std::string Error =
        WritePng(Settings.ScreenshotPath, LastWidth, LastHeight, LastPixels.data(), &LastPalette);
    if (!Error.empty()) Failed(Error);
  }
  if (Settings.Trace && std::fflush(Settings.Trace) != 0) Failed("cannot write the trace");
  for (const std::string& Error : Errors) {
    const std::string Line = "flyover: " + Error + "\n";
    Machine.WriteStandardError(Line.c_str(), Line.size());
  }
  return !Errors.empty() && ExitCode == 0 ? OutputFailedExitCode : ExitCode;
}
