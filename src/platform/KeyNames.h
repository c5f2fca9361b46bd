// The keystrokes of the PC keyboard, named once: the (character, scan code)
// pairs that the BIOS puts into the keyboard buffer for the keys a host can
// deliver. Every key table (the window's, the terminal's, the browser's and
// the flight scripts' key names) is written in these names, so that every
// host delivers the same keys.
#pragma once

#include <optional>
#include <string_view>

#include "platform/KeyboardBuffer.h"

namespace PcKey {
constexpr U16 Escape = Keystroke(27, 0x01);
constexpr U16 Backspace = Keystroke(8, 0x0E);
constexpr U16 Tab = Keystroke(9, 0x0F);
constexpr U16 BackTab = Keystroke(0, 0x0F);  // Shift+Tab: a scan code without a character
constexpr U16 Enter = Keystroke(13, 0x1C);
constexpr U16 Space = Keystroke(32, 0x39);
constexpr U16 CtrlC = Keystroke(3, 0x2E);
// Ctrl-Break: a keystroke of code 0, which makes the program read the next
// one at once.
constexpr U16 CtrlBreak = Keystroke(0, 0);
constexpr U16 F1 = Keystroke(0, 0x3B);
constexpr U16 F2 = Keystroke(0, 0x3C);
constexpr U16 F3 = Keystroke(0, 0x3D);
constexpr U16 F4 = Keystroke(0, 0x3E);
constexpr U16 F5 = Keystroke(0, 0x3F);
constexpr U16 F6 = Keystroke(0, 0x40);
constexpr U16 F7 = Keystroke(0, 0x41);
constexpr U16 F8 = Keystroke(0, 0x42);
constexpr U16 F9 = Keystroke(0, 0x43);
constexpr U16 F10 = Keystroke(0, 0x44);
constexpr U16 F11 = Keystroke(0, 0x85);
constexpr U16 F12 = Keystroke(0, 0x86);
constexpr U16 Home = Keystroke(0, 0x47);
constexpr U16 Up = Keystroke(0, 0x48);
constexpr U16 PageUp = Keystroke(0, 0x49);
constexpr U16 Left = Keystroke(0, 0x4B);
constexpr U16 Right = Keystroke(0, 0x4D);
constexpr U16 End = Keystroke(0, 0x4F);
constexpr U16 Down = Keystroke(0, 0x50);
constexpr U16 PageDown = Keystroke(0, 0x51);
constexpr U16 Insert = Keystroke(0, 0x52);
constexpr U16 Delete = Keystroke(0, 0x53);

// A printable ASCII character, 33 to 126, as a host that knows no scan code
// delivers it (the program reads only the character code).
constexpr U16 Character(char C) { return Keystroke(static_cast<U8>(C), 0); }
}  // namespace PcKey

// The keys without a character of their own, by the names that flight
// scripts use for them.
struct NamedKeystroke {
  std::string_view Name;
  U16 Key;
};

inline constexpr NamedKeystroke PcKeyNames[] = {
    {"esc", PcKey::Escape},     {"backspace", PcKey::Backspace},
    {"tab", PcKey::Tab},        {"backtab", PcKey::BackTab},
    {"enter", PcKey::Enter},    {"space", PcKey::Space},
    {"ctrl-c", PcKey::CtrlC},   {"ctrl-break", PcKey::CtrlBreak},
    {"f1", PcKey::F1},          {"f2", PcKey::F2},
    {"f3", PcKey::F3},          {"f4", PcKey::F4},
    {"f5", PcKey::F5},          {"f6", PcKey::F6},
    {"f7", PcKey::F7},          {"f8", PcKey::F8},
    {"f9", PcKey::F9},          {"f10", PcKey::F10},
    {"f11", PcKey::F11},        {"f12", PcKey::F12},
    {"home", PcKey::Home},      {"up", PcKey::Up},
    {"page-up", PcKey::PageUp}, {"left", PcKey::Left},
    {"right", PcKey::Right},    {"end", PcKey::End},
    {"down", PcKey::Down},      {"page-down", PcKey::PageDown},
    {"insert", PcKey::Insert},  {"delete", PcKey::Delete},
};

// The keystroke of a name of PcKeyNames, or of one printable character.
constexpr std::optional<U16> KeystrokeNamed(std::string_view Name) {
  for (const NamedKeystroke& K : PcKeyNames)
    if (K.Name == Name) return K.Key;
  if (Name.size() == 1 && Name[0] >= 33 && Name[0] <= 126) return PcKey::Character(Name[0]);
  return std::nullopt;
}
