// What every backend shares: the emulated VGA state (mode, palette, video
// memory), the keyboard buffer, the mouse driver's counters, conventional
// memory and the standard streams. A backend adds how the picture is shown,
// where keys and motion come from, and how it waits for a keystroke.
#pragma once

#include <array>

#include "platform/ConventionalMemory.h"
#include "platform/DefaultPalette.h"
#include "platform/KeyboardBuffer.h"
#include "platform/Platform.h"

struct MachineOptions {
  U32 MemorySize = ConventionalMemory::DefaultSize;
  bool MouseInstalled = true;
};

class BasicMachine : public Platform {
 public:
  explicit BasicMachine(const MachineOptions& Options);

  void SetVideoMode(U8 Mode) override;
  void StartPaletteWrite(U8 Index) override;
  void WritePaletteComponent(U8 Value) override;
  U8* VideoMemory() override { return Video.data(); }

  bool KeyWaiting() override;
  U16 ReadKeystroke() override;

  U16 ResetMouse() override;
  void ReadMouseMotion(I16& DX, I16& DY) override;

  bool RequestMemory(U16 Size, MemoryBlock& Block) override;

  int WriteStandardOutput(const char* Text, std::size_t Length) override;
  void WriteStandardError(const char* Text, std::size_t Length) override;

  // The run is over with ExitCode: writes what the backend still has to
  // write and closes it. Returns the exit code to end the process with.
  virtual int Finish(int ExitCode) { return ExitCode; }

  // Mouse motion as the driver counts it, 16-bit and wrapping.
  void AddMouseMotion(I16 DX, I16 DY);

  U8 Mode() const { return CurrentMode; }
  const PaletteTable& Palette() const { return Colours; }
  KeyboardBuffer& Keys() { return Buffer; }
  const std::array<U8, ScreenBytes>& Screen() const { return Video; }

 protected:
  // Called when the buffer is empty and a keystroke must be read: return
  // once the buffer holds one, or end the process.
  virtual void WaitForKeystroke() = 0;
  // Gives the backend a chance to collect keys before the buffer is tested.
  virtual void PollInput() {}

 private:
  MachineOptions Settings;
  ConventionalMemory Memory;
  U8 CurrentMode = TextMode;
  PaletteTable Colours;
  int DacEntry = 0;
  int DacComponent = 0;
  std::array<U8, ScreenBytes> Video{};
  KeyboardBuffer Buffer;
  I16 MickeysX = 0;
  I16 MickeysY = 0;
};
