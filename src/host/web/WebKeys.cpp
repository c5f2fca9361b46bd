#include "host/web/WebKeys.h"

#include <array>
#include <utility>

#include "platform/KeyboardBuffer.h"

std::optional<U16> WebKeystroke(std::string_view Key) {
  // "Cancel" is what Ctrl-Break sends; the PC BIOS puts a keystroke of code
  // 0 in the buffer for it, which makes the program read the next one at once.
  static constexpr std::array<std::pair<std::string_view, U16>, 6> Named = {{
      {"Escape", Keystroke(27, 0x01)},
      {"ArrowLeft", Keystroke(0, 0x4B)},
      {"ArrowRight", Keystroke(0, 0x4D)},
      {"ArrowUp", Keystroke(0, 0x48)},
      {"ArrowDown", Keystroke(0, 0x50)},
      {"Cancel", Keystroke(0, 0)},
  }};
  for (auto [Name, Stroke] : Named)
    if (Key == Name) return Stroke;
  if (Key.size() == 1 && Key[0] >= 32 && Key[0] < 127) return Keystroke(static_cast<U8>(Key[0]), 0);
  return std::nullopt;
}
