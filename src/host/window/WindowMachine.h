// The window backend: mode 13h shows video memory through the palette in an
// SDL window, at the 4:3 shape of the old display unless square pixels are
// asked for; keys and mouse motion come from the window, which paces what it
// shows and keeps a few keys of its own (fullscreen, screenshot, releasing
// the mouse, switching pictures, the frame timing).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/capture/CaptureSink.h"
#include "host/common/Pacer.h"
#include "host/common/PictureChoice.h"
#include "host/common/SmoothSchedule.h"
#include "host/window/ForeignInput.h"
#include "host/window/FrameTiming.h"
#include "host/window/Presenter.h"
#include "host/window/WindowGamepad.h"
#include "host/window/WindowSize.h"
#include "platform/BasicMachine.h"
#include "platform/PauseLatch.h"

struct FilmSettings;
struct SDL_Window;
enum class WindowCommand;
union SDL_Event;

struct WindowOptions {
  int Scale = 3;  // the window opens at Scale times 320 x 240 (or 320 x 200)
  bool Fullscreen = false;
  bool IntegerScale = false;
  bool SquarePixels = false;
  bool Vsync = true;  // presentation waits for the display's refresh, where it offers that
  std::string ScreenshotDirectory;  // F12 writes here; empty: the current folder
  bool PauseUnfocused = false;      // pause while the window has no focus
  bool Widescreen = false;          // a picture not of the exact size fills the whole window
  bool ScaleGiven = false;          // --scale: said on standard error when reduced to fit
  int Width = 0;                    // a size remembered from the last run, or 0
  int Height = 0;
  unsigned long ExistingWindow = 0;  // the X window of a screensaver, or 0
  bool Smooth = false;               // the enhanced picture at every refresh, between two ticks
  bool HintKeys = false;             // a line of the window's keys over the first pictures
  std::string World;  // the landscape, as the title names one other than the original
};

// What the user changed while flying, for the settings file.
struct WindowChanges {
  std::optional<int> Width;
  std::optional<int> Height;
  std::optional<bool> Fullscreen;
  std::optional<bool> SquarePixels;
  std::optional<bool> IntegerScale;
  std::optional<bool> Widescreen;
  std::optional<bool> Smooth;
  bool KeysHinted = false;  // the line of keys was shown
};

class WindowMachine : public BasicMachine, private SmoothHost {
 public:
  // The backend, or nothing when no display can be opened (Error says why).
  // Called before anything is written on standard output.
  static std::unique_ptr<WindowMachine> Open(const MachineOptions& Machine,
                                             const WindowOptions& Options, std::string& Error);
  ~WindowMachine() override;

  // What the window shows, captures and switches with F8: the exact
  // picture unless the entry point chooses another.
  PictureChoice& Pictures() { return Choice; }
  // F12 writes the shown picture through Sink, which the entry point also
  // hangs on the window as an observer: its failures are the run's. The
  // pictures shown between ticks go to its film.
  void ScreenshotsTo(CaptureSink& Sink) { Screenshots = &Sink; }
  // The refreshes a second of the display the window is on (60 where it
  // does not say): the rate of the pictures shown with Smooth.
  int DisplayRate() const;
  // The film a key records, as --record would film what is shown now.
  FilmSettings RecordedFilm() const;

  const WindowChanges& Changes() const { return Changed; }
  // A display choice changed by its key (fullscreen, the aspect, whole
  // factors, widescreen, smooth motion) is saved at once by Save, which
  // says why it could not be (empty: saved); the line over the picture
  // says which.
  void SaveChangesBy(std::function<std::string(const WindowChanges&)> Save) {
    Saver = std::move(Save);
  }

  void SetVideoMode(U8 Mode) override;
  // A screensaver writes nothing on standard output (xscreensaver keeps it).
  int WriteStandardOutput(const char* Text, std::size_t Length) override;

 protected:
  void StartFrame(U32 Number) override;
  void ShowFrame(const PresentedFrame& Frame) override;
  void PollInput() override;
  void SampleGamepad() override;
  void WaitForKeystroke() override;
  int Close(int ExitCode) override;

 private:
  WindowMachine(const MachineOptions& Machine, const WindowOptions& Options);
  bool Create(std::string& Error);
  [[noreturn]] void End(int Code);
  [[noreturn]] void DisplayLost(const std::string& What);
  void Handle(const SDL_Event& Event);
  void Show();
  void ShowTick();
  // The last tick, when the display was not given it, before the program
  // stops presenting (a wait for a keystroke, a pause): the window then
  // shows the picture that F12 and the recording have.
  void ShowSkipped();
  void ToggleTiming();
  // F12: the picture at the shape shown (AsShown), or as drawn. Returns the line to say.
  std::string Screenshot(bool AsShown);
  // A choice of the display toggled by its key: said, shown and remembered.
  void Toggle(WindowCommand Which);
  void SwitchShownPictures();
  void ShowUntilTick();
  Moment Look() override;
  void WaitUntil(I64 When) override;
  void DrawBetween(U32 Weight) override;
  void Capture(bool On);
  void ToggleFullscreen();
  // Fills the display; also where no window manager does it for SDL.
  void EnterFullscreen();
  void ShowTitle();
  // A message over the picture for a few seconds (none in a screensaver).
  void Say(std::string Text);
  // What is written over the picture now: an expired message is dropped.
  OnScreen Written();
  // Draws the picture again when a message has expired, while no frame does.
  void ShowExpired();
  std::string VsyncText() const;
  void Destroy();
  SDL_Window* OpenFitted(int PictureHeight);
  void NoteResize(int Width, int Height);
  SDL_Window* OpenExisting();
  bool HandleExisting(const SDL_Event& Event);

  WindowOptions Chosen;  // the window's options, as given and as its keys change them
  std::string Message;   // over the picture until MessageUntil (SDL's milliseconds)
  std::uint64_t MessageUntil = 0;
  bool MouseInstalled;
  SDL_Window* Window = nullptr;
  std::unique_ptr<Presenter> Screen;
  int TitledWidth = 0;  // the size of the picture the title names; 0: the exact picture
  int TitledHeight = 0;
  bool Visible = false;
  bool Captured = false;
  bool TextFollows = false;  // the key just pressed types the next text
  U8 TextScanCode = 0;
  Pacer Frames;
  RefreshGate Refresh{0, 0};
  bool Skipped = false;                    // the last tick was not presented
  std::int64_t TickBegan = 0;              // when the program began the frame now presented
  std::optional<FrameTiming> Timing;       // shown in the title bar
  std::optional<SmoothSchedule> Schedule;  // with Smooth, from the first frame on
  I64 Refreshes = 0;                       // the display's first refresh, in nanoseconds
  I64 RefreshPeriod = 0;
  PictureChoice Choice{*this};
  CaptureSink* Screenshots = nullptr;
  WindowGamepad Pad;
  PauseLatch Latch;
  Extent Opened;
  // Where the window was before it was placed over the display by hand (no
  // window manager), to go back there when fullscreen ends.
  std::optional<SDL_Rect> PlacedFrom;
  WindowChanges Changed;
  std::function<std::string(const WindowChanges&)> Saver;
  bool PointerKnown = false;              // in an existing window
  std::unique_ptr<ForeignInput> Foreign;  // a person at the existing window
  bool Piloted = false;                   // the autopilot flew the frame before
};
