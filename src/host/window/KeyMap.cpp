/*
 * Turns SDL's key presses and typed text into commands for the window and into keystrokes, which
 * pair a character with a PC scan code. A key press can be asked about twice, once as a command
 * and once as a keystroke, and the answers are independent: F11 has both, so the caller settles
 * which counts. Printable characters come only from the typed text, which carries no key, so its
 * scan code is handed in by the caller. The tables go by the key's position on the keyboard, while
 * Ctrl with a letter goes by the layout.
 */
#include "host/window/KeyMap.h"

#include <utility>

#include "platform/KeyNames.h"

namespace {

// Set 1 scan codes of the PC keyboard, as the BIOS reports them.
constexpr std::pair<SDL_Scancode, U8> ScanCodes[] = {
    {SDL_SCANCODE_ESCAPE, 0x01},
    {SDL_SCANCODE_1, 0x02},
    {SDL_SCANCODE_2, 0x03},
    {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05},
    {SDL_SCANCODE_5, 0x06},
    {SDL_SCANCODE_6, 0x07},
    {SDL_SCANCODE_7, 0x08},
    {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A},
    {SDL_SCANCODE_0, 0x0B},
    {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D},
    {SDL_SCANCODE_BACKSPACE, 0x0E},
    {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10},
    {SDL_SCANCODE_W, 0x11},
    {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14},
    {SDL_SCANCODE_Y, 0x15},
    {SDL_SCANCODE_U, 0x16},
    {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18},
    {SDL_SCANCODE_P, 0x19},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
    {SDL_SCANCODE_RETURN, 0x1C},
    {SDL_SCANCODE_A, 0x1E},
    {SDL_SCANCODE_S, 0x1F},
    {SDL_SCANCODE_D, 0x20},
    {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22},
    {SDL_SCANCODE_H, 0x23},
    {SDL_SCANCODE_J, 0x24},
    {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26},
    {SDL_SCANCODE_SEMICOLON, 0x27},
    {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29},
    {SDL_SCANCODE_BACKSLASH, 0x2B},
    {SDL_SCANCODE_Z, 0x2C},
    {SDL_SCANCODE_X, 0x2D},
    {SDL_SCANCODE_C, 0x2E},
    {SDL_SCANCODE_V, 0x2F},
    {SDL_SCANCODE_B, 0x30},
    {SDL_SCANCODE_N, 0x31},
    {SDL_SCANCODE_M, 0x32},
    {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34},
    {SDL_SCANCODE_SLASH, 0x35},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37},
    {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_F1, 0x3B},
    {SDL_SCANCODE_F2, 0x3C},
    {SDL_SCANCODE_F3, 0x3D},
    {SDL_SCANCODE_F4, 0x3E},
    {SDL_SCANCODE_F5, 0x3F},
    {SDL_SCANCODE_F6, 0x40},
    {SDL_SCANCODE_F7, 0x41},
    {SDL_SCANCODE_F8, 0x42},
    {SDL_SCANCODE_F9, 0x43},
    {SDL_SCANCODE_F10, 0x44},
    {SDL_SCANCODE_KP_7, 0x47},
    {SDL_SCANCODE_KP_8, 0x48},
    {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_KP_MINUS, 0x4A},
    {SDL_SCANCODE_KP_4, 0x4B},
    {SDL_SCANCODE_KP_5, 0x4C},
    {SDL_SCANCODE_KP_6, 0x4D},
    {SDL_SCANCODE_KP_PLUS, 0x4E},
    {SDL_SCANCODE_KP_1, 0x4F},
    {SDL_SCANCODE_KP_2, 0x50},
    {SDL_SCANCODE_KP_3, 0x51},
    {SDL_SCANCODE_KP_0, 0x52},
    {SDL_SCANCODE_KP_PERIOD, 0x53},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
    {SDL_SCANCODE_F11, 0x85},
    {SDL_SCANCODE_F12, 0x86},
    {SDL_SCANCODE_KP_ENTER, 0x1C},
    {SDL_SCANCODE_KP_DIVIDE, 0x35},
    {SDL_SCANCODE_HOME, 0x47},
    {SDL_SCANCODE_UP, 0x48},
    {SDL_SCANCODE_PAGEUP, 0x49},
    {SDL_SCANCODE_LEFT, 0x4B},
    {SDL_SCANCODE_RIGHT, 0x4D},
    {SDL_SCANCODE_END, 0x4F},
    {SDL_SCANCODE_DOWN, 0x50},
    {SDL_SCANCODE_PAGEDOWN, 0x51},
    {SDL_SCANCODE_INSERT, 0x52},
    {SDL_SCANCODE_DELETE, 0x53},
};

// Keys that the text input does not deliver: control keys, function keys,
// the cursor block.
constexpr std::pair<SDL_Scancode, U16> NamedKeys[] = {
    {SDL_SCANCODE_ESCAPE, PcKey::Escape},
    {SDL_SCANCODE_RETURN, PcKey::Enter},
    {SDL_SCANCODE_KP_ENTER, PcKey::Enter},
    {SDL_SCANCODE_BACKSPACE, PcKey::Backspace},
    {SDL_SCANCODE_TAB, PcKey::Tab},
    {SDL_SCANCODE_F1, PcKey::F1},
    {SDL_SCANCODE_F2, PcKey::F2},
    {SDL_SCANCODE_F3, PcKey::F3},
    {SDL_SCANCODE_F4, PcKey::F4},
    {SDL_SCANCODE_F5, PcKey::F5},
    {SDL_SCANCODE_F6, PcKey::F6},
    {SDL_SCANCODE_F7, PcKey::F7},
    {SDL_SCANCODE_F8, PcKey::F8},
    {SDL_SCANCODE_F9, PcKey::F9},
    {SDL_SCANCODE_F10, PcKey::F10},
    {SDL_SCANCODE_F11, PcKey::F11},
    {SDL_SCANCODE_F12, PcKey::F12},
    {SDL_SCANCODE_HOME, PcKey::Home},
    {SDL_SCANCODE_UP, PcKey::Up},
    {SDL_SCANCODE_PAGEUP, PcKey::PageUp},
    {SDL_SCANCODE_LEFT, PcKey::Left},
    {SDL_SCANCODE_RIGHT, PcKey::Right},
    {SDL_SCANCODE_END, PcKey::End},
    {SDL_SCANCODE_DOWN, PcKey::Down},
    {SDL_SCANCODE_PAGEDOWN, PcKey::PageDown},
    {SDL_SCANCODE_INSERT, PcKey::Insert},
    {SDL_SCANCODE_DELETE, PcKey::Delete},
};

// The keypad's cursor keys while Num Lock is off.
constexpr std::pair<SDL_Scancode, U16> KeypadCursorKeys[] = {
    {SDL_SCANCODE_KP_7, PcKey::Home},   {SDL_SCANCODE_KP_8, PcKey::Up},
    {SDL_SCANCODE_KP_9, PcKey::PageUp}, {SDL_SCANCODE_KP_4, PcKey::Left},
    {SDL_SCANCODE_KP_6, PcKey::Right},  {SDL_SCANCODE_KP_1, PcKey::End},
    {SDL_SCANCODE_KP_2, PcKey::Down},   {SDL_SCANCODE_KP_3, PcKey::PageDown},
    {SDL_SCANCODE_KP_0, PcKey::Insert}, {SDL_SCANCODE_KP_PERIOD, PcKey::Delete},
};

// A linear search in which the first match wins; a key missing from the table gives nothing, which
// lets the caller try another table.
template <typename Table>
std::optional<U16> Find(const Table& Keys, SDL_Scancode Key) {
  for (auto [K, Stroke] : Keys)
    if (K == Key) return Stroke;
  return std::nullopt;
}

}  // namespace

// The modifier masks cover the left and the right key alike. None means that the window has no use
// for the press: Enter without Alt, or F5 without Ctrl. F8 acts either way, switching pictures
// alone and toggling smoothness with Ctrl.
WindowCommand WindowCommandFor(const SDL_Keysym& Key) {
  const bool Alt = (Key.mod & KMOD_ALT) != 0;
  const bool Ctrl = (Key.mod & KMOD_CTRL) != 0;
  switch (Key.scancode) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return Alt ? WindowCommand::ToggleFullscreen : WindowCommand::None;
    case SDL_SCANCODE_F11: return WindowCommand::ToggleFullscreen;
    case SDL_SCANCODE_F12:
      // Ctrl is tested before Shift, so Ctrl+Shift+F12 toggles the recording and takes no
      // screenshot.
      return Ctrl                     ? WindowCommand::ToggleRecording
             : (Key.mod & KMOD_SHIFT) ? WindowCommand::ScreenshotDrawn
                                      : WindowCommand::Screenshot;
    case SDL_SCANCODE_F5: return Ctrl ? WindowCommand::ToggleSquarePixels : WindowCommand::None;
    case SDL_SCANCODE_F6: return Ctrl ? WindowCommand::ToggleIntegerScale : WindowCommand::None;
    case SDL_SCANCODE_F7: return Ctrl ? WindowCommand::ToggleWidescreen : WindowCommand::None;
    case SDL_SCANCODE_F8: return Ctrl ? WindowCommand::ToggleSmooth : WindowCommand::SwitchPictures;
    case SDL_SCANCODE_F9: return Ctrl ? WindowCommand::ToggleTiming : WindowCommand::None;
    case SDL_SCANCODE_F10: return Ctrl ? WindowCommand::ReleaseMouse : WindowCommand::None;
    default: return WindowCommand::None;
  }
}

// Several keys share a code: Home and the keypad's 7 both give 0x47, and both Enter keys 0x1C. So
// a code does not lead back to one key. A key without an entry, such as Pause, gives 0.
U8 PcScanCode(SDL_Scancode Key) {
  for (auto [K, Code] : ScanCodes)
    if (K == Key) return Code;
  return 0;
}

// The tests run from the special to the general, and the first that fits decides. A letter with
// Ctrl becomes its place in the alphabet: Ctrl+C gives character 3 with scan code 0x2E. On a
// French layout A sits where Q is on a US keyboard, so Ctrl+A there gives character 1 with scan
// code 0x10.
std::optional<U16> KeystrokeForKey(const SDL_Keysym& Key) {
  const bool Ctrl = (Key.mod & KMOD_CTRL) != 0;
  // Ctrl-Break: the BIOS puts a keystroke of code 0 into the buffer.
  if (Ctrl && Key.scancode == SDL_SCANCODE_PAUSE) return PcKey::CtrlBreak;
  // Ctrl+letter follows the layout's letters, as the typed text would.
  if (Ctrl && Key.sym >= SDLK_a && Key.sym <= SDLK_z)
    return Keystroke(static_cast<U8>(Key.sym - SDLK_a + 1), PcScanCode(Key.scancode));
  // Has to come before the table, which ignores modifiers and would answer Tab here.
  if (Key.scancode == SDL_SCANCODE_TAB && (Key.mod & KMOD_SHIFT)) return PcKey::BackTab;
  // Found whatever modifiers are held: Ctrl+F5 still gives the keystroke of F5, though it is a
  // window command too. The keypad's Enter is found here as well, so Num Lock does not matter to
  // it.
  if (auto Stroke = Find(NamedKeys, Key.scancode)) return Stroke;
  // With Num Lock on, the keypad's digits are left to the typed text. With it off, the keypad's 5
  // has no entry and gives nothing.
  if (!(Key.mod & KMOD_NUM)) return Find(KeypadCursorKeys, Key.scancode);
  return std::nullopt;
}

// Takes exactly one printable ASCII character: "a" with scan code 0x1E becomes that pair, while
// longer text gives nothing, even if all of it is printable.
std::optional<U16> KeystrokeForText(const char* Text, U8 ScanCode) {
  // Unsigned, so that the first byte of a multi-byte UTF-8 character, 0xC3 for instance, counts as
  // above 126 and not as negative.
  const auto First = static_cast<unsigned char>(Text[0]);
  // An empty text stops at the first test, since its 0 is below 32, and Text[1] is then not read
  // past the end.
  if (First < 32 || First > 126 || Text[1] != 0) return std::nullopt;
  return Keystroke(First, ScanCode);
}
