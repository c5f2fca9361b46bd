// The window's keys as the PC keyboard delivers them, and the keys the
// window keeps for itself.
#include <gtest/gtest.h>

#include "host/window/KeyMap.h"
#include "platform/KeyboardBuffer.h"

namespace {

// Checks three pure mappings with key presses built by hand, so no window or event loop is needed.
// Press fills an SDL_Keysym with the physical key, the layout's key and the modifiers.
// KeystrokeForKey and KeystrokeForText then give a keystroke or nothing, while WindowCommandFor
// tells which presses the window takes for itself. A press that types a character gives nothing
// from the first and is covered by the second, so that one key does not arrive twice.
SDL_Keysym Press(SDL_Scancode Scan, SDL_Keycode Key, Uint16 Modifiers = KMOD_NONE) {
  SDL_Keysym K{};
  K.scancode = Scan;
  K.sym = Key;
  K.mod = Modifiers;
  return K;
}

// One press and what it should give. An empty Expected means no keystroke at all, which differs
// from Keystroke(0, 0), the value expected for Ctrl+Pause.
struct KeyCase {
  const char* Name;
  SDL_Keysym Key;
  std::optional<U16> Expected;
};

// Keystroke takes the character first and the scan code second. Keys without a character have 0
// there, and Ctrl with a letter gives its place in the alphabet: C is 3, Z is 26. The scan code
// follows the physical key, so Ctrl+Z on the Y key keeps character 26 but has code 0x15 instead of
// 0x2C. Shift+Tab keeps Tab's code and loses its character.
TEST(WindowKeys, PressesGiveThePcKeystrokes) {
  const KeyCase Cases[] = {
      {"up", Press(SDL_SCANCODE_UP, SDLK_UP), Keystroke(0, 0x48)},
      {"left", Press(SDL_SCANCODE_LEFT, SDLK_LEFT), Keystroke(0, 0x4B)},
      {"right", Press(SDL_SCANCODE_RIGHT, SDLK_RIGHT), Keystroke(0, 0x4D)},
      {"down", Press(SDL_SCANCODE_DOWN, SDLK_DOWN), Keystroke(0, 0x50)},
      {"keypad up, Num Lock off", Press(SDL_SCANCODE_KP_8, SDLK_KP_8), Keystroke(0, 0x48)},
      {"keypad left, Num Lock off", Press(SDL_SCANCODE_KP_4, SDLK_KP_4), Keystroke(0, 0x4B)},
      {"keypad right, Num Lock off", Press(SDL_SCANCODE_KP_6, SDLK_KP_6), Keystroke(0, 0x4D)},
      {"keypad down, Num Lock off", Press(SDL_SCANCODE_KP_2, SDLK_KP_2), Keystroke(0, 0x50)},
      // With Num Lock on the keypad types digits, which arrive as text.
      {"keypad 8, Num Lock on", Press(SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM), std::nullopt},
      {"Esc", Press(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), Keystroke(27, 0x01)},
      {"Enter", Press(SDL_SCANCODE_RETURN, SDLK_RETURN), Keystroke(13, 0x1C)},
      {"keypad Enter", Press(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER), Keystroke(13, 0x1C)},
      {"Backspace", Press(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE), Keystroke(8, 0x0E)},
      {"Tab", Press(SDL_SCANCODE_TAB, SDLK_TAB), Keystroke(9, 0x0F)},
      {"Shift+Tab", Press(SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT), Keystroke(0, 0x0F)},
      {"Ctrl+A", Press(SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL), Keystroke(1, 0x1E)},
      {"Ctrl+C", Press(SDL_SCANCODE_C, SDLK_c, KMOD_RCTRL), Keystroke(3, 0x2E)},
      {"Ctrl+Z", Press(SDL_SCANCODE_Z, SDLK_z, KMOD_LCTRL), Keystroke(26, 0x2C)},
      // On a layout with Z and Y swapped, Ctrl follows the letter on the key.
      {"Ctrl+Z on the Y key", Press(SDL_SCANCODE_Y, SDLK_z, KMOD_LCTRL), Keystroke(26, 0x15)},
      {"Ctrl+Pause", Press(SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL), Keystroke(0, 0)},
      {"Pause alone", Press(SDL_SCANCODE_PAUSE, SDLK_PAUSE), std::nullopt},
      {"F1", Press(SDL_SCANCODE_F1, SDLK_F1), Keystroke(0, 0x3B)},
      {"F10", Press(SDL_SCANCODE_F10, SDLK_F10), Keystroke(0, 0x44)},
      {"Home", Press(SDL_SCANCODE_HOME, SDLK_HOME), Keystroke(0, 0x47)},
      {"Page Down", Press(SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN), Keystroke(0, 0x51)},
      {"Delete", Press(SDL_SCANCODE_DELETE, SDLK_DELETE), Keystroke(0, 0x53)},
      // Printable keys and modifiers alone give nothing here.
      {"K", Press(SDL_SCANCODE_K, SDLK_k), std::nullopt},
      {"comma", Press(SDL_SCANCODE_COMMA, SDLK_COMMA, KMOD_LSHIFT), std::nullopt},
      {"space", Press(SDL_SCANCODE_SPACE, SDLK_SPACE), std::nullopt},
      {"Shift", Press(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT), std::nullopt},
  };
  for (const KeyCase& C : Cases) EXPECT_EQ(KeystrokeForKey(C.Key), C.Expected) << C.Name;
}

// The scan code is handed in beside the text and passed through unchanged, so the same "<" gives
// two different keystrokes below.
TEST(WindowKeys, TextGivesItsCharacterWithTheScanCodeOfItsKey) {
  EXPECT_EQ(KeystrokeForText("<", 0x33), Keystroke('<', 0x33));
  EXPECT_EQ(KeystrokeForText(">", 0x34), Keystroke('>', 0x34));
  EXPECT_EQ(KeystrokeForText("!", 0x02), Keystroke('!', 0x02));
  // "<" has a key of its own on many European layouts.
  EXPECT_EQ(KeystrokeForText("<", 0x56), Keystroke('<', 0x56));
  // Space and "~" are the two ends of printable ASCII, 0x20 and 0x7E; both must be accepted.
  EXPECT_EQ(KeystrokeForText(" ", 0x39), Keystroke(' ', 0x39));
  EXPECT_EQ(KeystrokeForText("~", 0x29), Keystroke('~', 0x29));
  // Characters beyond ASCII and strings of several have no keystroke.
  EXPECT_EQ(KeystrokeForText("\xC3\xA9", 0x12), std::nullopt);
  EXPECT_EQ(KeystrokeForText("ab", 0x1E), std::nullopt);
  // DEL is a single byte within ASCII, yet it is refused: the range ends at 0x7E.
  EXPECT_EQ(KeystrokeForText("\x7F", 0), std::nullopt);
}

// The first half pairs each command with its press, using left and right modifiers in turn, since
// either side must do. The second half drops the modifier and expects None.
TEST(WindowKeys, WindowKeysAreKeptFromTheProgram) {
  EXPECT_EQ(WindowCommandFor(Press(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT)),
            WindowCommand::ToggleFullscreen);
  EXPECT_EQ(WindowCommandFor(Press(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_RALT)),
            WindowCommand::ToggleFullscreen);
  // F11, F12 and F8 are the window's without a modifier.
  EXPECT_EQ(WindowCommandFor(Press(SDL_SCANCODE_F11, SDLK_F11)), WindowCommand::ToggleFullscreen);
  EXPECT_EQ(WindowCommandFor(Press(SDL_SCANCODE_F12, SDLK_F12)), WindowCommand::Screenshot);
  EXPECT_EQ(WindowCommandFor(Press(SDL_SCANCODE_F8, SDLK_F8)), WindowCommand::SwitchPictures);
  EXPECT_EQ(WindowCommandFor(Press(SDL_SCANCODE_F10, SDLK_F10, KMOD_LCTRL)),
            WindowCommand::ReleaseMouse);
  EXPECT_EQ(WindowCommandFor(Press(SDL_SCANCODE_F9, SDLK_F9, KMOD_RCTRL)),
            WindowCommand::ToggleTiming);
  // The display's choices, with Ctrl (F8 alone switches the pictures).
  const std::pair<SDL_Scancode, WindowCommand> Choices[] = {
      {SDL_SCANCODE_F5, WindowCommand::ToggleSquarePixels},
      {SDL_SCANCODE_F6, WindowCommand::ToggleIntegerScale},
      {SDL_SCANCODE_F7, WindowCommand::ToggleWidescreen},
      {SDL_SCANCODE_F8, WindowCommand::ToggleSmooth},
  };
  for (const auto& [Key, Command] : Choices) {
    // The key symbol is F5 for all four choices, so the right command comes out only if the scan
    // code decides.
    EXPECT_EQ(WindowCommandFor(Press(Key, SDLK_F5, KMOD_LCTRL)), Command) << Key;
    // F8 is left out because alone it is SwitchPictures, as checked above, and not None.
    if (Key != SDL_SCANCODE_F8) {
      EXPECT_EQ(WindowCommandFor(Press(Key, SDLK_F5)), WindowCommand::None) << Key;
    }
  }
  // The same keys without their modifier belong to the program.
  EXPECT_EQ(WindowCommandFor(Press(SDL_SCANCODE_RETURN, SDLK_RETURN)), WindowCommand::None);
  // Plain F10 has to get through, since KeystrokeForKey turns it into a keystroke of its own.
  EXPECT_EQ(WindowCommandFor(Press(SDL_SCANCODE_F10, SDLK_F10)), WindowCommand::None);
  EXPECT_EQ(WindowCommandFor(Press(SDL_SCANCODE_F9, SDLK_F9)), WindowCommand::None);
  EXPECT_EQ(WindowCommandFor(Press(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE)), WindowCommand::None);
}

// Samples from several rows of the keyboard, with the same codes that the keystrokes above carry,
// such as 0x01 for Esc and 0x39 for space.
TEST(WindowKeys, ScanCodesOfThePcKeyboard) {
  EXPECT_EQ(PcScanCode(SDL_SCANCODE_ESCAPE), 0x01);
  EXPECT_EQ(PcScanCode(SDL_SCANCODE_Q), 0x10);
  EXPECT_EQ(PcScanCode(SDL_SCANCODE_K), 0x25);
  EXPECT_EQ(PcScanCode(SDL_SCANCODE_SPACE), 0x39);
  // F1 to F10 run from 0x3B to 0x44, but F12 does not continue that run, so its code can't be had
  // by counting on from F1.
  EXPECT_EQ(PcScanCode(SDL_SCANCODE_F12), 0x86);
  // The menu key has no code here and gives 0, a value that none of the keys above has.
  EXPECT_EQ(PcScanCode(SDL_SCANCODE_APPLICATION), 0);
}

}  // namespace
