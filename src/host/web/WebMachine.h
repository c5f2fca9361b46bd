// The web backend: the program in a browser page. Mode 13h shows video
// memory through the palette on the page's canvas; keys and pointer motion
// come from the page's events and its gamepad; frames are paced by the
// browser's display refreshes. Standard output and errors become text on the page.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "host/common/PictureChoice.h"
#include "host/common/SmoothSchedule.h"
#include "platform/BasicMachine.h"
#include "platform/Gamepad.h"
#include "platform/PauseLatch.h"

struct WebOptions {
  // A traced run: no input, no pacing, and the trace line of every
  // presented frame written to the page.
  bool Trace = false;
  // The enhanced picture at every display refresh, between the last two ticks.
  bool Smooth = false;
};

class WebMachine : public BasicMachine, private SmoothHost {
 public:
  WebMachine(const MachineOptions& Machine, const WebOptions& Options);

  // What the canvas shows: the exact picture unless the entry point
  // chooses another.
  PictureChoice& Pictures() { return Choice; }

  void SetVideoMode(U8 Mode) override;
  int WriteStandardOutput(const char* Text, std::size_t Length) override;
  void WriteStandardError(const char* Text, std::size_t Length) override;

 protected:
  void ShowFrame(const PresentedFrame& Frame) override;
  void WaitForKeystroke() override;
  void PollInput() override;
  void SampleGamepad() override;
  int Close(int ExitCode) override;

 private:
  void Show();
  void Pace();
  void ShowUntilTick(int Fps);
  // The page cannot sleep: the loop between ticks waits for each refresh.
  Moment Look() override;
  void WaitUntil(I64) override {}
  void DrawBetween(U32 Weight) override;
  void AwaitAnimationFrame();
  void TakeKeys();

  WebOptions Settings;
  std::vector<U8> Rgba;
  // Pacing: frame K after PaceStart is due at PaceStart + K / PacedFps
  // seconds and is drawn at the first display refresh not before that.
  int PacedFps = -1;
  double PaceStart = 0;
  double LastRefresh = 0;
  double LastYield = 0;
  U32 FramesPaced = 0;
  // With Smooth: the ticks at the page's rate, restarted when it changes.
  std::optional<SmoothSchedule> Schedule;
  int ScheduledFps = 0;
  PauseLatch Latch;
  Gamepad Pad;
  PictureChoice Choice{*this};
};
