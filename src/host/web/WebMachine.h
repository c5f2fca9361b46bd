// The web backend: the program in a browser page. Mode 13h shows video
// memory through the palette on the page's canvas; keys and pointer motion
// come from the page's events and its gamepad; a paced run's ticks keep the
// display's clock, a picture shown at each refresh. Standard output and errors become text on the
// page.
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
  void Draw();
  void ShowAtRefreshes(int Fps);
  // The page cannot sleep: the loop between ticks waits for each refresh.
  Moment Look() override;
  void WaitUntil(I64) override {}
  void DrawBetween(U32 Weight) override;
  void AwaitAnimationFrame();
  I64 Clock() const;
  void TakeKeys();

  WebOptions Page;
  // The picture as the canvas takes it: red, green, blue and alpha bytes.
  std::vector<U32> Rgba;
  // The enhanced picture's size at most, in pixels.
  long long MostPixels;
  // The frame last presented, and whether it is yet to be shown.
  U32 ShownNumber = 0;
  I16 ShownHeading = 0;
  bool Fresh = false;
  // A picture was shown at the refresh the page is at.
  bool Refreshed = false;
  double LastRefresh = 0;
  double LastYield = 0;
  // A paced run's ticks on the display's clock, restarted when the rate
  // changes; with Between (?smooth) pictures between them, else the tick
  // nearest each refresh, the clock read Ahead nanoseconds on.
  std::optional<SmoothSchedule> Schedule;
  int ScheduledFps = 0;
  bool Between = false;
  I64 Ahead = 0;
  PauseLatch Latch;
  Gamepad Pad;
  PictureChoice Choice{*this};
};
