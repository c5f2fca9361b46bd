// The window backend: mode 13h shows video memory through the palette in an
// SDL window, at the 4:3 shape of the old display unless square pixels are
// asked for; keys and mouse motion come from the window, which paces what it
// shows and keeps a few keys of its own (fullscreen, screenshot, releasing
// the mouse).
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "host/Pacer.h"
#include "host/capture/CaptureSink.h"
#include "host/window/FrameTiming.h"
#include "host/window/Presenter.h"
#include "platform/BasicMachine.h"

struct SDL_Window;
union SDL_Event;

struct WindowOptions {
  int Scale = 3;  // the window opens at Scale times 320 x 240 (or 320 x 200)
  bool Fullscreen = false;
  bool IntegerScale = false;
  bool SquarePixels = false;
  bool Vsync = true;  // presentation waits for the display's refresh, where it offers that
  std::string ScreenshotDirectory;  // F12 writes here; empty: the current folder
};

class WindowMachine : public BasicMachine {
 public:
  // The backend, or nothing when no display can be opened (Error says why).
  // Called before anything is written on standard output.
  static std::unique_ptr<WindowMachine> Open(const MachineOptions& Machine,
                                             const WindowOptions& Options, std::string& Error);
  ~WindowMachine() override;

  // Trace lines and a recording of every presented frame; neither is owned.
  void RecordTo(std::FILE* Trace, GifRecorder* Recorder);

  void SetVideoMode(U8 Mode) override;
  void FramePresented(const PresentedFrame& Frame) override;
  int Finish(int ExitCode) override;

 protected:
  void PollInput() override;
  void WaitForKeystroke() override;

 private:
  WindowMachine(const MachineOptions& Machine, const WindowOptions& Options);
  bool Create(std::string& Error);
  [[noreturn]] void End(int Code);
  void Handle(const SDL_Event& Event);
  void Show();
  void ShowTick();
  void ToggleTiming();
  void Capture(bool On);
  void ToggleFullscreen();
  void ShowTitle();
  void Destroy();

  WindowOptions Settings;
  bool MouseInstalled;
  SDL_Window* Window = nullptr;
  std::unique_ptr<Presenter> Screen;
  bool Visible = false;
  bool Captured = false;
  bool TextFollows = false;  // the key just pressed types the next text
  U8 TextScanCode = 0;
  Pacer Frames;
  RefreshGate Refresh{0, 0};
  std::int64_t TickBegan = 0;         // when the program began the frame now presented
  std::optional<FrameTiming> Timing;  // shown in the title bar
  CaptureSink Outputs{{}};
};
