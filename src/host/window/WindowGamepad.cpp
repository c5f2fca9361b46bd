/*
 * Keeps at most one SDL controller open and feeds its state to Pad, which makes keystrokes and
 * mouse motion of it. Start comes first, so that SDL reports devices to Handle, which opens and
 * closes the controller; Sample then polls every axis and button at once.
 */
#include "host/window/WindowGamepad.h"

#include <SDL.h>

#include <array>

namespace {

// SDL's controls in the order of PadAxis and PadButton.
constexpr std::array<SDL_GameControllerAxis, PadAxisCount> Axes = {
    SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY, SDL_CONTROLLER_AXIS_RIGHTX,
    SDL_CONTROLLER_AXIS_RIGHTY};
constexpr std::array<SDL_GameControllerButton, PadButtonCount> Buttons = {
    SDL_CONTROLLER_BUTTON_A,
    SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_DPAD_UP,
    SDL_CONTROLLER_BUTTON_DPAD_DOWN,
    SDL_CONTROLLER_BUTTON_DPAD_LEFT,
    SDL_CONTROLLER_BUTTON_DPAD_RIGHT};

}  // namespace

void WindowGamepad::Start() { SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER); }

void WindowGamepad::Handle(const SDL_Event& Event) {
  if (Event.type == SDL_CONTROLLERDEVICEADDED && !Controller) {
    // For an added device, which is an index into SDL's current list; for a removed one it is an
    // instance ID, hence the comparison with Instance below.
    Open(Event.cdevice.which);
  } else if (Event.type == SDL_CONTROLLERDEVICEREMOVED && Controller &&
             Event.cdevice.which == Instance) {
    Close();
    Pad.Release();
    // Another controller already plugged in takes over.
    for (int Device = 0; Device < SDL_NumJoysticks() && !Controller; ++Device)
      if (SDL_IsGameController(Device)) Open(Device);
  }
}

void WindowGamepad::Open(int DeviceIndex) {
  // A failed open leaves Controller null, so the next device is still tried.
  Controller = SDL_GameControllerOpen(DeviceIndex);
  if (Controller) Instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(Controller));
}

void WindowGamepad::Close() {
  if (Controller) SDL_GameControllerClose(Controller);
  // Cleared so that a repeated call does nothing: the destructor closes again, even after an
  // earlier Close and SDL_Quit.
  Controller = nullptr;
  Instance = -1;
}

PadMotion WindowGamepad::Sample(U32 NowMs, KeyboardBuffer& Keys) {
  if (!Controller) return {};
  GamepadState State;
  for (std::size_t K = 0; K < Axes.size(); ++K)
    State.Axes[K] = SDL_GameControllerGetAxis(Controller, Axes[K]);
  for (std::size_t K = 0; K < Buttons.size(); ++K)
    State.Buttons[K] = SDL_GameControllerGetButton(Controller, Buttons[K]) != 0;
  State.TimeMs = NowMs;
  return Pad.Sample(State, Keys);
}
