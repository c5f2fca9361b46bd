// What every backend shares: the emulated VGA state (mode, palette, video
// memory), the keyboard buffer, the mouse driver's counters, conventional
// memory and the standard streams, and the chores of every run: the frame
// limit, the end on an interrupt from outside, and pointer motion turned
// into whole mickeys, and the road of each presented frame. A backend adds
// how the picture is shown and paced, where keys and motion come from, and
// how it waits for input.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "platform/Autopilot.h"
#include "platform/ConventionalMemory.h"
#include "platform/DefaultPalette.h"
#include "platform/FrameObserver.h"
#include "platform/KeyboardBuffer.h"
#include "platform/Picture.h"
#include "platform/Platform.h"

// The options every backend shares.
struct MachineOptions {
  U32 MemorySize = ConventionalMemory::DefaultSize;
  bool MouseInstalled = true;
  std::optional<U32> FrameLimit = std::nullopt;  // the run ends after this many frames
  int Fps = 70;                                  // frames shown per second at most; 0: no pacing
  double MouseScale = 1.0;                       // mickeys per pixel of pointer motion
};

class BasicMachine : public Platform, public PictureSource {
 public:
  explicit BasicMachine(const MachineOptions& Options);

  void SetVideoMode(U8 Mode) override;
  void StartPaletteWrite(U8 Index) override;
  void WritePaletteComponent(U8 Value) override;
  U8* VideoMemory() override { return Video.data(); }

  // Ends the run on an interrupt from outside (exit code 255) or past the
  // frame limit (exit code 0), then lets the backend start the frame.
  void BeginFrame(U32 Number) override;

  bool KeyWaiting() override;
  U16 ReadKeystroke() override;

  U16 ResetMouse() override;
  void ReadMouseMotion(I16& DX, I16& DY) override;

  bool RequestMemory(U16 Size, MemoryBlock& Block) override;

  int WriteStandardOutput(const char* Text, std::size_t Length) override;
  void WriteStandardError(const char* Text, std::size_t Length) override;

  // The road of every presented frame, the same in every backend: the
  // observers take it, the backend shows it and paces (ShowFrame), the
  // observers have it as shown, the backend collects input and samples its
  // gamepad, and the autopilot steers. The order is the traces': input
  // collected after a frame is shown is read by the next one.
  void FramePresented(const PresentedFrame& Frame) override;

  // Observer sees every frame presented from now on, until the run is
  // over; it is not owned and outlives the run.
  void AddFrameObserver(FrameObserver& Observer) { Observers.push_back(&Observer); }

  // The run is over with ExitCode: the backend closes what it opened, then
  // the observers write what they still have to write. Returns the exit
  // code to end the process with.
  int Finish(int ExitCode) { return FinishObservers(Close(ExitCode)); }

  // The run is over. The dots end without a line end, as on the PC, whose
  // return to text mode cleared the screen; a terminal keeps them, so where
  // standard output is a terminal and its line was left open, it is ended
  // here. Nothing is added to a file or a pipe.
  void EndOutputLine();

  // Mouse motion as the driver counts it, 16-bit and wrapping.
  void AddMouseMotion(I16 DX, I16 DY);
  // Pointer motion in pixels, scaled by MouseScale: the whole mickeys go to
  // the driver's counters, at most 32767 either way at a time, and the
  // fraction waits for the next motion.
  void AddPointerMotion(double DX, double DY);
  // The fraction is dropped when the pointer is let go.
  void DropPointerFraction();

  const MachineOptions& Options() const { return Setup; }

  // The autopilot flies from the next presented frame on, with Seed, until
  // real input hands the flight back.
  void FlyByAutopilot(U32 Seed);
  bool AutopilotFlying() const { return Pilot.has_value(); }

  // The PC's one picture: video memory through the palette.
  Picture Current() override { return {ScreenWidth, ScreenHeight, Video.data(), &Colours}; }

  U8 Mode() const { return CurrentMode; }
  const PaletteTable& Palette() const { return Colours; }
  KeyboardBuffer& Keys() { return Buffer; }
  const std::array<U8, ScreenBytes>& Screen() const { return Video; }

 protected:
  // The frame loop is about to draw frame Number: by default, collect input.
  virtual void StartFrame(U32) { PollInput(); }
  // Called while the buffer is empty and a keystroke must be read: wait a
  // while for input (or end the process); called again while none came.
  virtual void WaitForKeystroke() = 0;
  // Gives the backend a chance to collect keys before the buffer is tested.
  virtual void PollInput() {}
  // Shows the frame just presented and paces: what a person sees.
  virtual void ShowFrame(const PresentedFrame&) {}
  // Once a frame, after input is collected: a gamepad's keys and motion.
  virtual void SampleGamepad() {}
  // The backend closes what it opened; returns the exit code of the run.
  virtual int Close(int ExitCode) { return ExitCode; }
  // The observers finish the run (as Finish does, for a backend that must
  // end at once without closing its display).
  int FinishObservers(int ExitCode);
  // The last step of each presented frame: the autopilot's keystrokes and
  // motion for the frame loop to read next. A key or motion still waiting
  // there is real input (the loop read all the pilot sent before), and
  // hands the flight back for good.
  void Steer(const PresentedFrame& Frame);

 private:
  MachineOptions Setup;  // the options it was opened with
  ConventionalMemory Memory;
  U8 CurrentMode = TextMode;
  PaletteTable Colours;
  int DacEntry = 0;
  int DacComponent = 0;
  std::array<U8, ScreenBytes> Video{};
  KeyboardBuffer Buffer;
  I16 MickeysX = 0;
  I16 MickeysY = 0;
  std::vector<FrameObserver*> Observers;
  double PointerRestX = 0;
  double PointerRestY = 0;
  std::optional<Autopilot> Pilot;
  // The last byte written on standard output was not a line end.
  bool OutputLineOpen = false;
};
