// Where every presented frame goes besides the screen: the trace, the GIF
// recording, numbered PNG frames and the screenshot of the last frame. The
// sink owns their failures: a trace that cannot be written ends the run at
// once (nobody reads it), each failed output is named once on standard
// error when the run ends, and a run that ended well then ends with exit
// code 4. Files are made with the first frame: a run that shows none
// leaves none, and says so when it ended well. The entry point hangs it on
// the machine as a frame observer, with the pictures it takes: what the
// backend shows.
#pragma once

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/capture/PaletteDither.h"
#include "platform/FrameObserver.h"
#include "platform/Picture.h"
#include "platform/Platform.h"

class FilmRecorder;
class GifRecorder;
struct FilmSettings;

struct CaptureOptions {
  std::FILE* Trace = nullptr;       // one line per presented frame (standard output); not owned
  std::string TracePath{};          // or the file of those lines, made with the first frame
  bool FlushEachLine = false;       // the trace can be followed while flying
  GifRecorder* Recorder = nullptr;  // every presented frame; not owned
  FilmRecorder* Film = nullptr;     // or a film of them; not owned
  // Headless: the film's pictures a second of flight time, blended between
  // the ticks as smooth motion blends them; 0: one a tick (or those shown
  // between the ticks, where the host shows them).
  int FilmRate = 0;
  // The recording's timing: frames at this rate (0: no delays), or, when
  // not given, as they were shown (a film's pictures at its own rate).
  std::optional<int> RecordFps = std::nullopt;
  std::string PngDirectory{};    // every presented frame, when not empty
  std::string ScreenshotPath{};  // the last presented frame, when not empty
};

class CaptureSink : public FrameObserver {
 public:
  // The outputs of Options, with the pictures of Pictures.
  CaptureSink(CaptureOptions Options, PictureSource& Pictures);
  ~CaptureSink() override;

  // Frame has just been shown on Machine, as the current picture of
  // Pictures. Ends the run (exit code 4) when the trace cannot take its line.
  void Shown(const PresentedFrame& Frame, Platform& Machine) override;
  // The host showed the current picture of Pictures between two ticks:
  // into the film, timed as shown, which then has those pictures and not
  // the ticks'.
  void ShownBetween(Platform& Machine);

  // A PNG of the current picture in Folder, named for the local time,
  // each pixel Across x Down pixels large (the shape the window shows it
  // at); one line on standard error of Machine says where, or why not (and
  // a run that ended well then ends with exit code 4). Returns that line,
  // without the program's name, for the window to show.
  std::string Screenshot(const std::string& Folder, Platform& Machine, int Across = 1,
                         int Down = 1);

  // A key's recording: started in Folder, named for the local time as
  // screenshots are, a film as Film says where its encoder is built (its
  // Path and Kind are filled in here) and a GIF otherwise; or stopped and
  // closed when one is going. The trace is not touched. Said on standard
  // error as screenshots are (a failure then ends the run with exit code
  // 4); returns that line for the window to show.
  std::string ToggleRecording(const std::string& Folder, FilmSettings Film, Platform& Machine);

  // The run is over with ExitCode: closes the recording, writes the
  // screenshot, flushes the trace and names each failed output on standard
  // error of Machine. Returns the exit code to end the process with.
  int Finish(int ExitCode, Platform& Machine) override;

 private:
  // The first picture was shown Now: the files are made.
  void Begin(std::chrono::steady_clock::time_point Now, Platform& Machine);
  // The film's pictures from tick Tick's time until the next tick's.
  void FilmBetween(U32 Tick, Platform& Machine);
  void Failed(const std::string& What);
  // A name in Folder for the local time, not taken yet, ending in Extension.
  static std::string FreeName(const std::string& Folder, const std::string& Extension);
  // Writes Said on standard error of Machine and returns it.
  static std::string Say(const std::string& Said, Platform& Machine);
  // The trace's write failed with error number Cause (StalledCause: it
  // took nothing until the run was interrupted): named, and a file cut
  // short removed.
  static constexpr int StalledCause = -1;
  void TraceFailed(int Cause);

  CaptureOptions Settings;
  PictureSource& Pictures;
  // The recording's time counts from here: the first picture, or the key.
  std::chrono::steady_clock::time_point RecordingFrom;
  std::unique_ptr<GifRecorder> KeyedGif;  // the recording a key started
  std::unique_ptr<FilmRecorder> KeyedFilm;
  bool FilmedBetween = false;  // since the last tick
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> TraceFile{nullptr, std::fclose};
  bool TraceMade = false;  // TracePath was created by this run
  std::optional<std::chrono::steady_clock::time_point> FirstShown;
  // The last picture, kept apart: the return to text mode clears the screen
  // and the palette.
  Picture Last;
  std::vector<U8> LastPixels;
  std::vector<U32> LastColours;
  PaletteTable LastPalette{};
  // True-colour frames are recorded in the palette's indices.
  PaletteDither Dither;
  std::vector<U8> Recorded;
  std::vector<std::string> Errors;
  bool KeyOutputFailed = false;  // a screenshot or a key's recording; named when it happened
};
