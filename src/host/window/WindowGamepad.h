// A game controller in the window: SDL's game controller API read once per
// frame into the emulated PC's gamepad (platform/Gamepad.h), which types
// keys and moves the mouse. The first controller plugged in steers; another
// one plugged in meanwhile takes over when the first is unplugged.
#pragma once

#include <SDL_events.h>
#include <SDL_gamecontroller.h>

#include "platform/Gamepad.h"

class WindowGamepad {
 public:
  WindowGamepad() = default;
  WindowGamepad(const WindowGamepad&) = delete;
  WindowGamepad& operator=(const WindowGamepad&) = delete;
  ~WindowGamepad() { Close(); }

  // Starts SDL's game controller support; without it no controller steers,
  // and the window works as before.
  void Start();
  // A controller plugged in or unplugged.
  void Handle(const SDL_Event& Event);
  // The controller as it is now, at NowMs on SDL's clock: the keys go into
  // Keys, the mouse motion is returned. Nothing without a controller.
  PadMotion Sample(U32 NowMs, KeyboardBuffer& Keys);
  // Nothing is held any more: a control still held counts as pressed anew.
  void Release() { Pad.Release(); }
  // Closes the controller; before SDL_Quit, which frees it.
  void Close();

 private:
  void Open(int DeviceIndex);

  SDL_GameController* Controller = nullptr;
  SDL_JoystickID Instance = -1;
  Gamepad Pad;
};
