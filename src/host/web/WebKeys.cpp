/*
 * Turns the browser's key names into keystrokes, and key presses into events of the pause latch.
 * The two functions are independent: WebPress decides the fate of a press, and WebKeystroke
 * supplies the code for one that is delivered. Neither keeps state of its own; the pause lives in
 * the latch passed in.
 */
#include "host/web/WebKeys.h"

#include <utility>

#include "platform/KeyNames.h"

std::optional<U16> WebKeystroke(std::string_view Key) {
  // The event's names for the keys without a character; "Cancel" is what
  // Ctrl-Break sends.
  static constexpr std::pair<std::string_view, U16> Named[] = {
      {"Escape", PcKey::Escape},
      {"Backspace", PcKey::Backspace},
      {"Tab", PcKey::Tab},
      {"Enter", PcKey::Enter},
      {"Cancel", PcKey::CtrlBreak},
      {"F1", PcKey::F1},
      {"F2", PcKey::F2},
      {"F3", PcKey::F3},
      {"F4", PcKey::F4},
      {"F5", PcKey::F5},
      {"F6", PcKey::F6},
      {"F7", PcKey::F7},
      {"F8", PcKey::F8},
      {"F9", PcKey::F9},
      {"F10", PcKey::F10},
      {"F11", PcKey::F11},
      {"F12", PcKey::F12},
      {"Home", PcKey::Home},
      {"ArrowUp", PcKey::Up},
      {"PageUp", PcKey::PageUp},
      {"ArrowLeft", PcKey::Left},
      {"ArrowRight", PcKey::Right},
      {"End", PcKey::End},
      {"ArrowDown", PcKey::Down},
      {"PageDown", PcKey::PageDown},
      {"Insert", PcKey::Insert},
      {"Delete", PcKey::Delete},
  };
  // Names are compared exactly, including case. All of them are longer than one character, so they
  // cannot clash with the typed characters below.
  for (auto [Name, Stroke] : Named)
    if (Key == Name) return Stroke;
  if (Key == " ") return PcKey::Space;
  // Key is UTF-8, so a letter such as é takes two bytes and fails the size test; "a" passes. An
  // empty name fails it too.
  if (Key.size() == 1 && Key[0] > 32 && Key[0] < 127) return PcKey::Character(Key[0]);
  return std::nullopt;
}

// A name in neither group stays Other, even one for which WebKeystroke has no keystroke.
PressFate WebPress(PauseLatch& Latch, std::string_view Key, bool Repeat) {
  static constexpr std::string_view Modifiers[] = {
      "Shift", "Control", "Alt", "AltGraph", "Meta", "OS", "CapsLock", "NumLock", "ScrollLock"};
  HostKey Kind = HostKey::Other;
  // Both names are the same key to the latch; the second argument of Press tells Ctrl+Pause from
  // Pause alone.
  if (Key == "Pause" || Key == "Cancel") Kind = HostKey::Pause;
  for (std::string_view Modifier : Modifiers)
    if (Key == Modifier) Kind = HostKey::Modifier;
  return Latch.Press(Kind, Key == "Cancel", Repeat);
}
