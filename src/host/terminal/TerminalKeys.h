// The bytes a terminal in raw mode sends, decoded into the keystrokes of the
// PC keyboard and into pointer positions of SGR mouse reports. Bytes arrive
// in reads of any length, so a sequence may be split between two of them;
// a lone Esc is told from the start of a sequence only by the silence after
// it, which the caller measures and reports with Flush.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/Arithmetic.h"

struct TerminalInput {
  enum class Kind { Key, Pointer };
  Kind Type = Kind::Key;
  U16 Key = 0;     // (scan code << 8) | character, for a key
  int Column = 0;  // 1-based cell of the pointer, for a pointer report
  int Row = 0;
};

class TerminalKeyDecoder {
 public:
  // Decodes what it can of the bytes so far; an unfinished sequence waits
  // for the next Feed or for Flush.
  void Feed(std::string_view Bytes, std::vector<TerminalInput>& Out);

  // True while the bytes end in an unfinished sequence.
  bool Waiting() const { return !Pending.empty(); }

  // No more bytes came in time: a lone Esc is the Esc key, an unfinished
  // sequence is dropped.
  void Flush(std::vector<TerminalInput>& Out);

 private:
  std::string Pending;
};
