#include "host/headless/HeadlessMachine.h"

#include <algorithm>
#include <cinttypes>

#include "host/ExitCodes.h"
#include "host/capture/GifRecorder.h"
#include "host/capture/PngFile.h"
#include "host/capture/TraceLine.h"

HeadlessMachine::HeadlessMachine(const MachineOptions& Machine, HeadlessOptions Options)
    : BasicMachine(Machine), Settings(std::move(Options)) {}

bool HeadlessMachine::ApplyNextCommand(bool Waiting) {
  if (!Settings.Script || NextCommand >= Settings.Script->Commands.size()) return false;
  const ScriptCommand& C = Settings.Script->Commands[NextCommand++];
  switch (C.Type) {
    case ScriptCommand::Kind::Key:
      for (U16 Key : C.Keys) Keys().Put(Key);
      break;
    case ScriptCommand::Kind::Mouse: AddMouseMotion(C.DX, C.DY); break;
    case ScriptCommand::Kind::Frames:
      // While the program waits for a keystroke, frames pass undrawn.
      if (!Waiting) FrameBudget = C.Frames;
      break;
  }
  return true;
}

void HeadlessMachine::EndOfRun() { ExitProcess(0); }

void HeadlessMachine::StartFrame(U32) {
  if (!Settings.Script) return;
  while (FrameBudget == 0)
    if (!ApplyNextCommand(false)) EndOfRun();
  --FrameBudget;
}

void HeadlessMachine::WaitForKeystroke() {
  // The rest of the running frames line is dropped; the script is read on
  // until keys arrive.
  FrameBudget = 0;
  if (!ApplyNextCommand(true)) EndOfRun();
}

void HeadlessMachine::WriteFailed(const std::string& What) {
  // Each output that failed is named once: the trace fails again at every
  // frame, the others once each.
  if (std::find(OutputErrors.begin(), OutputErrors.end(), What) == OutputErrors.end())
    OutputErrors.push_back(What);
}

void HeadlessMachine::FramePresented(const PresentedFrame& Frame) {
  if (!Settings.ScreenshotPath.empty()) {
    // Kept apart: the return to text mode clears the screen and the palette.
    LastScreen = Screen();
    LastPalette = Palette();
    Presented = true;
  }
  if (Settings.Trace) {
    std::string Line = TraceLine(Frame, VideoMemory()) + "\n";
    if (std::fputs(Line.c_str(), Settings.Trace) < 0) WriteFailed("cannot write the trace");
  }
  if (Settings.Recorder) {
    const int Fps = Options().Fps;
    const double Seconds = Fps > 0 ? (Frame.Number - 1.0) / Fps : 0;
    Settings.Recorder->AddFrame(VideoMemory(), Palette(), Seconds);
  }
  if (!Settings.PngDirectory.empty()) {
    char Name[32];
    std::snprintf(Name, sizeof Name, "/frame-%06" PRIu32 ".png", Frame.Number);
    std::string Error = WritePng(Settings.PngDirectory + Name, ScreenWidth, ScreenHeight,
                                 VideoMemory(), &Palette());
    if (!Error.empty()) {
      WriteFailed(Error);
      // A picture that cannot be written will not be the last: stop trying.
      Settings.PngDirectory.clear();
    }
  }
}

int HeadlessMachine::Finish(int ExitCode) {
  if (Settings.Recorder) {
    std::string Error = Settings.Recorder->Close();
    if (!Error.empty()) WriteFailed(Error);
  }
  if (!Settings.ScreenshotPath.empty() && Presented) {
    std::string Error = WritePng(Settings.ScreenshotPath, ScreenWidth, ScreenHeight,
                                 LastScreen.data(), &LastPalette);
    if (!Error.empty()) WriteFailed(Error);
  }
  if (Settings.Trace && std::fflush(Settings.Trace) != 0) WriteFailed("cannot write the trace");
  for (const std::string& Error : OutputErrors) {
    std::string Line = "flyover: " + Error + "\n";
    WriteStandardError(Line.c_str(), Line.size());
  }
  return !OutputErrors.empty() && ExitCode == 0 ? OutputFailedExitCode : ExitCode;
}
