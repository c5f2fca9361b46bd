// The web backend: the program in a browser page. Mode 13h shows video
// memory through the palette on the page's canvas; keys and pointer motion
// come from the page's events and its gamepad; a paced run's ticks keep the
// display's clock, a picture shown at each refresh. Standard output and errors become text on the
// page.
#pragma once

#include <array>
#include <optional>
#include <vector>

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

class WebMachine : public BasicMachine {
 public:
  WebMachine(const MachineOptions& Machine, const WebOptions& Options);

  void SetVideoMode(U8 Mode) override;
  void FramePresented(const PresentedFrame& Frame) override;
  int WriteStandardOutput(const char* Text, std::size_t Length) override;
  void WriteStandardError(const char* Text, std::size_t Length) override;
  int Finish(int ExitCode) override;

 protected:
  void WaitForKeystroke() override;
  void PollInput() override;

 private:
  void Show();
  void Draw();
  void ShowAtRefreshes(const PresentedFrame& Frame, int Fps, bool Between);
  void Yield();
  void AwaitAnimationFrame();
  void TakeKeys();
  void SamplePad();

  WebOptions Settings;
  std::vector<U8> Rgba;
  // The enhanced picture's size at most, in pixels.
  long long MostPixels;
  // A tick ran since the last picture was shown.
  bool Fresh = false;
  double LastRefresh = 0;
  double LastYield = 0;
  // A paced run's ticks, on the display's clock; restarted when the rate
  // changes.
  std::optional<SmoothSchedule> Schedule;
  int ScheduledFps = 0;
  PauseLatch Latch;
  Gamepad Pad;
};
