// The headless backend: no window. Video memory keeps whatever was last
// copied into it; keys and mouse motion come from a flight script; every
// presented frame can be traced and written as a picture.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "host/capture/CaptureSink.h"
#include "host/headless/FlightScript.h"
#include "platform/BasicMachine.h"

class FilmRecorder;
class GifRecorder;

struct HeadlessOptions {
  std::optional<FlightScript> Script;
  std::FILE* Trace = nullptr;       // one line per presented frame; not owned
  std::string TracePath;            // or the file of those lines, made with the first frame
  std::string PngDirectory;         // every presented frame, when not empty
  std::string ScreenshotPath;       // the last presented frame, when not empty
  GifRecorder* Recorder = nullptr;  // every presented frame, when set; not owned
  FilmRecorder* Film = nullptr;     // or a film of them, when set; not owned
  // The film's pictures a second of flight time, blended between the ticks
  // as smooth motion blends them; 0: one picture a tick.
  int FilmRate = 0;
};

class HeadlessMachine : public BasicMachine {
 public:
  HeadlessMachine(const MachineOptions& Machine, HeadlessOptions Options);

  void FramePresented(const PresentedFrame& Frame) override;

  // Writes what is left to write; returns the exit code of the run.
  int Finish(int ExitCode) override;

 protected:
  void StartFrame(U32 Number) override;
  void WaitForKeystroke() override;

 private:
  // Applies the next command; false when the script is exhausted.
  bool ApplyNextCommand(bool Waiting);
  [[noreturn]] void EndOfRun();
  // The film's pictures from tick Tick's time until the next tick's.
  void FilmBetween(U32 Tick);

  HeadlessOptions Settings;
  std::size_t NextCommand = 0;
  U32 FrameBudget = 0;
  CaptureSink Capture;
};
