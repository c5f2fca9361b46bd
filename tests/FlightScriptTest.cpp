// Flight scripts: what they say, and what is wrong with a bad one.
#include <gtest/gtest.h>

#include "host/headless/FlightScript.h"
#include "platform/KeyboardBuffer.h"

// One text mixes the forms a script may take: blanks or tabs between words, indented commands, a
// comment after a command, a carriage return before the newline, and a last line with no newline.
TEST(FlightScript, CommandsCommentsAndBlankLines) {
  FlightScript S;
  ScriptError E;
  ASSERT_TRUE(
      ParseFlightScript("# a flight\n\nkey left < esc\t! ctrl-break # steer\r\n"
                        "  mouse -32768 32767\nframes 0\nframes 2147483647",
                        S, E))
      << E.Message;
  // An assertion, not an expectation, because the checks below index up to Commands[3].
  ASSERT_EQ(S.Commands.size(), 4u);
  EXPECT_EQ(S.Commands[0].Line, 3);
  // One key command yields its keystrokes in order. A single character carries scan code 0,
  // ctrl-break is the plain code 0, and neither "# steer" nor the carriage return adds a key.
  EXPECT_EQ(S.Commands[0].Keys, (std::vector<U16>{Keystroke(0, 0x4B), Keystroke('<', 0),
                                                  Keystroke(27, 1), Keystroke('!', 0), 0}));
  EXPECT_EQ(S.Commands[1].Type, ScriptCommand::Kind::Mouse);
  EXPECT_EQ(S.Commands[1].DX, -32768);
  EXPECT_EQ(S.Commands[1].DY, 32767);
  EXPECT_EQ(S.Commands[2].Frames, 0u);
  // The largest count accepted; 2147483648 is refused in BadLinesSayWhereAndWhat.
  EXPECT_EQ(S.Commands[3].Frames, 2147483647u);
}

TEST(FlightScript, AByteOrderMarkAtTheStartIsNoPartOfTheFirstLine) {
  using namespace std::literals;
  // The literal is split after the mark because a hex escape takes every hex digit that follows,
  // so the "f" of "frames" would join \xBF. In the second text a mark left in place would keep "#
  // a" from being read as a comment.
  for (const std::string_view Text : {"\xEF\xBB\xBF"
                                      "frames 2\n"sv,
                                      "\xEF\xBB\xBF"
                                      "# a\r\nframes 2"sv}) {
    FlightScript S;
    ScriptError E;
    ASSERT_TRUE(ParseFlightScript(Text, S, E)) << E.Message;
    ASSERT_EQ(S.Commands.size(), 1u);
    EXPECT_EQ(S.Commands[0].Frames, 2u);
  }
}

TEST(FlightScript, KeyNames) {
  // ctrl-break is a valid name with code 0, so a result of 0 cannot stand for an unknown name.
  const std::pair<const char*, U16> Names[] = {
      {"left", Keystroke(0, 0x4B)},   {"right", Keystroke(0, 0x4D)},
      {"up", Keystroke(0, 0x48)},     {"down", Keystroke(0, 0x50)},
      {"esc", Keystroke(27, 0x01)},   {"ctrl-break", 0},
      {"ctrl-c", Keystroke(3, 0x2E)}, {"space", Keystroke(32, 0x39)},
      {"K", Keystroke('K', 0)},       {"~", Keystroke('~', 0)},
      {"f1", Keystroke(0, 0x3B)},     {"f12", Keystroke(0, 0x86)},
      {"home", Keystroke(0, 0x47)},   {"delete", Keystroke(0, 0x53)},
      {"backtab", Keystroke(0, 0x0F)}};
  for (auto [Name, Key] : Names) EXPECT_EQ(KeyByName(Name), Key) << Name;
  // Names are case-sensitive, function keys stop at f12, and a blank must be written as "space".
  for (const char* Bad : {"", "Left", "F1", "f13", "\x7f", " ", "ab"})
    EXPECT_FALSE(KeyByName(Bad)) << Bad;
}

TEST(FlightScript, BadLinesSayWhereAndWhat) {
  using namespace std::literals;
  struct Case {
    // A view with its length, since a plain C string would end at the NUL inside "fra\0mes".
    std::string_view Text;
    int Line;
    const char* Message;
  };
  const Case Cases[] = {
      {"frames 1\nfly 3\n"sv, 2, "unknown command 'fly' (expected key, mouse or frames)"},
      {"key\n"sv, 1, "key needs at least one key name"},
      {"key left sideways\n"sv, 1, "unknown key name 'sideways'"},
      {"\n\nmouse 1\n"sv, 3, "mouse needs DX and DY"},
      {"mouse 1 2 3\n"sv, 1, "unexpected '3' after mouse DX DY"},
      {"mouse 32768 0\n"sv, 1, "mouse motion '32768' is not a whole number from -32768 to 32767"},
      {"mouse 1 0x10\n"sv, 1, "mouse motion '0x10' is not a whole number from -32768 to 32767"},
      {"frames\n"sv, 1, "frames needs a count"},
      {"frames 10 more\n"sv, 1, "unexpected 'more' after frames N"},
      {"frames -1\n"sv, 1, "frame count '-1' is not a whole number from 0 to 2147483647"},
      {"frames 2147483648\n"sv, 1,
       "frame count '2147483648' is not a whole number from 0 to 2147483647"},
      {"frames 1.5\n"sv, 1, "frame count '1.5' is not a whole number from 0 to 2147483647"},
      {"frames 1\nfra\0mes 2\n"sv, 2, "not a text line (it holds a NUL byte)"},
      // Only the very start may hold the mark; control characters are shown escaped.
      {"frames 1\n\xEF\xBB\xBF"
       "frames 2\n"sv,
       2, "unknown command '\\xef\\xbb\\xbfframes' (expected key, mouse or frames)"},
      {"key left \x1b[31mred\n"sv, 1, "unknown key name '\\e[31mred'"},
      {"frames 1\x0b\n"sv, 1, "frame count '1\\x0b' is not a whole number from 0 to 2147483647"},
      {"\x01\x7f 3\n"sv, 1, "unknown command '\\x01\\x7f' (expected key, mouse or frames)"},
  };
  for (const Case& C : Cases) {
    // Fresh for each case, so no line or message of an earlier failure can satisfy the checks.
    FlightScript S;
    ScriptError E;
    EXPECT_FALSE(ParseFlightScript(C.Text, S, E)) << C.Text;
    EXPECT_EQ(E.Line, C.Line) << C.Text;
    EXPECT_EQ(E.Message, C.Message) << C.Text;
  }
}
