#include "host/headless/HeadlessMachine.h"

#include "host/capture/FilmRecorder.h"
#include "host/common/FilmFrames.h"

HeadlessMachine::HeadlessMachine(const MachineOptions& Machine, HeadlessOptions Options)
    : BasicMachine(Machine),
      Settings(std::move(Options)),
      Capture({.Trace = Settings.Trace,
               .TracePath = Settings.TracePath,
               .Recorder = Settings.Recorder,
               .Film = Settings.Film,
               .RecordFps = Machine.Fps,
               .PngDirectory = Settings.PngDirectory,
               .ScreenshotPath = Settings.ScreenshotPath}) {}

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

void HeadlessMachine::FramePresented(const PresentedFrame& Frame) {
  // A picture is drawn only for what keeps it.
  const bool Between = Settings.Film && Settings.FilmRate > 0;
  Capture.Add(Frame, Capture.KeepsPictures(!Between) ? ShownPicture() : Picture{}, *this, !Between);
  if (Between) FilmBetween(Frame.Number);
  Steer(Frame);
}

void HeadlessMachine::FilmBetween(U32 Tick) {
  const int Fps = Options().Fps;
  const FilmSpan Span = FilmPicturesOfTick(Tick, Fps, Settings.FilmRate);
  for (I64 K = Span.First; K < Span.End; ++K) {
    ShowPicturesBetween(FilmBlendWeight(K, Tick, Fps, Settings.FilmRate));
    Settings.Film->AddFrame(ShownPicture(), K);
  }
}

int HeadlessMachine::Finish(int ExitCode) { return Capture.Finish(ExitCode, *this); }
