#include "host/terminal/TerminalKeys.h"

#include <charconv>

#include "platform/KeyNames.h"

namespace {

constexpr char Escape = 0x1B;

// Scan codes of the letters A to Z, which Ctrl+letter carries beside its
// character code 1 to 26.
constexpr U8 LetterScanCodes[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                    0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                    0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// A byte that is a key by itself; 0 for bytes that are no key of the PC
// keyboard (NUL, the other control codes, the bytes of UTF-8 characters).
U16 SingleByteKey(unsigned char Byte) {
  switch (Byte) {
    // The terminal sends the same byte for Tab and Ctrl+I, Enter and
    // Ctrl+M, Backspace and Ctrl+H: the keys are the likelier.
    case 0x08:
    case 0x7F: return PcKey::Backspace;
    case 0x09: return PcKey::Tab;
    case 0x0D: return PcKey::Enter;
    default: break;
  }
  if (Byte >= 1 && Byte <= 26) return Keystroke(Byte, LetterScanCodes[Byte - 1]);
  if (Byte >= 32 && Byte <= 126) return Keystroke(Byte, 0);
  return 0;
}

U16 ArrowKey(char Final) {
  switch (Final) {
    case 'A': return PcKey::Up;
    case 'B': return PcKey::Down;
    case 'C': return PcKey::Right;
    case 'D': return PcKey::Left;
    default: return 0;
  }
}

// The parameters of an SGR mouse report, "button;column;row".
bool PointerReport(std::string_view Parameters, TerminalInput& Input) {
  int Values[3] = {};
  const char* Next = Parameters.data();
  const char* End = Next + Parameters.size();
  for (int K = 0; K < 3; ++K) {
    auto [Stop, Status] = std::from_chars(Next, End, Values[K]);
    if (Status != std::errc() || (K < 2 && (Stop == End || *Stop != ';'))) return false;
    Next = K < 2 ? Stop + 1 : Stop;
  }
  if (Next != End) return false;
  Input.Type = TerminalInput::Kind::Pointer;
  Input.Column = Values[1];
  Input.Row = Values[2];
  return true;
}

struct Step {
  std::size_t Length = 0;  // bytes used; 0 while the sequence is unfinished
  bool Produced = false;
  TerminalInput Input;
};

Step KeyOnly(std::size_t Length, U16 Key) {
  Step S;
  S.Length = Length;
  S.Produced = Key != 0;
  S.Input.Key = Key;
  return S;
}

// A control sequence after "ESC [": parameters, intermediates, one final byte.
Step ControlSequence(std::string_view Bytes) {
  if (Bytes.size() < 3) return {};
  if (Bytes[2] == 'M') {
    // The old mouse report: three bytes follow, each a value plus 32.
    if (Bytes.size() < 6) return {};
    Step S;
    S.Length = 6;
    S.Produced = true;
    S.Input.Type = TerminalInput::Kind::Pointer;
    S.Input.Column = static_cast<unsigned char>(Bytes[4]) - 32;
    S.Input.Row = static_cast<unsigned char>(Bytes[5]) - 32;
    return S;
  }
  std::size_t End = 2;
  while (End < Bytes.size() && Bytes[End] >= 0x20 && Bytes[End] <= 0x3F) ++End;
  if (End == Bytes.size()) return {};
  const char Final = Bytes[End];
  if (Final < 0x40 || Final > 0x7E) return KeyOnly(End, 0);  // broken off: dropped
  const std::string_view Parameters = Bytes.substr(2, End - 2);
  Step S;
  if ((Final == 'M' || Final == 'm') && Parameters.starts_with('<')) {
    S.Produced = PointerReport(Parameters.substr(1), S.Input);
    S.Length = End + 1;
    return S;
  }
  return KeyOnly(End + 1, ArrowKey(Final));
}

// Decodes the sequence at the start of Bytes.
Step Decode(std::string_view Bytes) {
  if (Bytes[0] != Escape) return KeyOnly(1, SingleByteKey(static_cast<unsigned char>(Bytes[0])));
  if (Bytes.size() < 2) return {};
  if (Bytes[1] == '[') return ControlSequence(Bytes);
  if (Bytes[1] == 'O') {
    if (Bytes.size() < 3) return {};
    return KeyOnly(3, ArrowKey(Bytes[2]));
  }
  // Esc followed by anything else is the Esc key; what follows is decoded
  // on its own.
  return KeyOnly(1, PcKey::Escape);
}

}  // namespace

void TerminalKeyDecoder::Feed(std::string_view Bytes, std::vector<TerminalInput>& Out) {
  Pending.append(Bytes);
  std::size_t Start = 0;
  while (Start < Pending.size()) {
    const Step S = Decode(std::string_view(Pending).substr(Start));
    if (S.Length == 0) break;
    if (S.Produced) Out.push_back(S.Input);
    Start += S.Length;
  }
  Pending.erase(0, Start);
}

void TerminalKeyDecoder::Flush(std::vector<TerminalInput>& Out) {
  if (Pending == std::string_view(&Escape, 1))
    Out.push_back({TerminalInput::Kind::Key, PcKey::Escape});
  Pending.clear();
}
