// The terminal's bytes decoded into PC keystrokes and pointer positions.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/terminal/TerminalKeys.h"

namespace {

// What came out, one word a keystroke ("4800" scan code and character in
// hexadecimal) or pointer report ("@10,5").
std::string Describe(const std::vector<TerminalInput>& Inputs) {
  std::string Text;
  for (const TerminalInput& In : Inputs) {
    char Word[32];
    if (In.Type == TerminalInput::Kind::Key)
      std::snprintf(Word, sizeof Word, "%04X", In.Key);
    else
      std::snprintf(Word, sizeof Word, "@%d,%d", In.Column, In.Row);
    // The separator goes before every word but the first, so an empty list gives "", which the
    // cases without any key expect.
    if (!Text.empty()) Text += ' ';
    Text += Word;
  }
  return Text;
}

struct Case {
  const char* Name;
  std::vector<std::string> Reads;  // the bytes, as the reads delivered them
  bool Silence;                    // the terminal then stays silent past the Esc delay
  const char* Expected;
};

}  // namespace

TEST(TerminalKeys, DecodesKeysAndPointerReports) {
  // In the old-style report the three bytes after M carry an offset of 32: '#' is 35 and '!' is
  // 33, giving "@3,1", and the '<' after them is an ordinary key again. The UTF-8 case passes its
  // length of 4 because the NUL would otherwise end the string before the z.
  const Case Cases[] = {
      {"arrows", {"\x1b[A\x1b[D\x1b[C\x1b[B"}, false, "4800 4B00 4D00 5000"},
      {"arrows in application mode", {"\x1bOA\x1bOD"}, false, "4800 4B00"},
      {"arrows with a modifier", {"\x1b[1;5C"}, false, "4D00"},
      {"the program's own keys", {"<>!"}, false, "003C 003E 0021"},
      {"Ctrl+letters carry the letter's scan code", {"\x01\x03\x1a"}, false, "1E01 2E03 2C1A"},
      {"Enter, Tab and both Backspaces", {"\r\t\x7f\x08"}, false, "1C0D 0F09 0E08 0E08"},
      {"Esc alone, once the terminal is silent", {"\x1b"}, true, "011B"},
      {"Esc alone, still waiting", {"\x1b"}, false, ""},
      {"Esc before a sequence", {"\x1b\x1b[A"}, false, "011B 4800"},
      {"Esc before a key", {"\x1bx"}, false, "011B 0078"},
      {"a sequence split after Esc", {"\x1b", "[A"}, false, "4800"},
      {"a sequence split in three", {"\x1b[", "1;5", "D"}, false, "4B00"},
      {"other sequences are no key", {"\x1b[5~\x1bOP\x1b[15;2~a"}, false, "0061"},
      {"an unfinished sequence is dropped", {"\x1b["}, true, ""},
      {"SGR motion and release", {"\x1b[<35;10;5M\x1b[<0;12;7m"}, false, "@10,5 @12,7"},
      {"SGR report split", {"\x1b[<35;1", "0;5M!"}, false, "@10,5 0021"},
      {"old-style report bytes are not keys", {"\x1b[M #!<"}, false, "@3,1 003C"},
      {"bytes of UTF-8 and NUL are no key", {std::string("\xc3\xa9\0z", 4)}, false, "007A"},
  };
  for (const Case& C : Cases) {
    // One decoder takes all reads of a case, so Esc in one read and "[A" in the next still make
    // one arrow. A new one for each case keeps an Esc left waiting from joining the next case's
    // bytes.
    TerminalKeyDecoder Decoder;
    std::vector<TerminalInput> Out;
    for (const std::string& Read : C.Reads) Decoder.Feed(Read, Out);
    // Flush stands for the silence: it turns a waiting lone Esc into 011B but gives nothing for an
    // unfinished "Esc [".
    if (C.Silence) {
      Decoder.Flush(Out);
      EXPECT_FALSE(Decoder.Waiting()) << C.Name;
    }
    EXPECT_EQ(Describe(Out), C.Expected) << C.Name;
  }
}

TEST(TerminalKeys, WaitsOnlyWhileASequenceIsUnfinished) {
  TerminalKeyDecoder Decoder;
  std::vector<TerminalInput> Out;
  Decoder.Feed("\x1b[1;", Out);
  EXPECT_TRUE(Decoder.Waiting());
  // The 5 completes the modifier parameter and the A ends the sequence, giving the 4800 expected
  // below.
  Decoder.Feed("5A", Out);
  EXPECT_FALSE(Decoder.Waiting());
  // After a dropped fragment, the next bytes are decoded afresh.
  Decoder.Feed("\x1bO", Out);
  // Without this Flush the A would complete "Esc O A" and come out as a second 4800 instead of
  // 0041.
  Decoder.Flush(Out);
  Decoder.Feed("A", Out);
  EXPECT_EQ(Describe(Out), "4800 0041");
}
