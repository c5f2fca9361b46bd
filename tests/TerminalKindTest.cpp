// Whether the terminal can show the picture: TERM and the terminfo entry
// it names.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "host/terminal/TerminalKind.h"

namespace {

void Put16(std::string& Bytes, int Value) {
  Bytes += static_cast<char>(Value & 255);
  Bytes += static_cast<char>(Value >> 8 & 255);
}

// A compiled terminfo entry with StringCount strings, all absent but
// "cup" (the eleventh) when Cup is set; numbers of 32 bits when Wide.
std::string Entry(bool Wide, int StringCount, bool Cup) {
  const std::string Names = "test|a test terminal";
  std::string Bytes;
  Put16(Bytes, Wide ? 01036 : 0432);
  Put16(Bytes, static_cast<int>(Names.size()) + 1);
  Put16(Bytes, 2);  // booleans: with the names, an odd length that is padded
  Put16(Bytes, 3);  // numbers
  Put16(Bytes, StringCount);
  Put16(Bytes, 16);  // string table
  Bytes += Names;
  Bytes += '\0';
  Bytes += std::string(2, '\0');
  if ((Names.size() + 1 + 2) % 2) Bytes += '\0';
  Bytes += std::string(Wide ? 12 : 6, '\x01');
  for (int K = 0; K < StringCount; ++K) Put16(Bytes, K == 10 && Cup ? 0 : 0xFFFF);
  Bytes += std::string("\x1b[%i%p1%d;%p2%dH", 16);
  return Bytes;
}

}  // namespace

TEST(TerminalKind, TheTerminfoEntrySaysWhetherTheCursorIsPlaced) {
  const std::string Folder = testing::TempDir() + "/terminfo-kind";
  mkdir(Folder.c_str(), 0755);
  mkdir((Folder + "/t").c_str(), 0755);
  mkdir((Folder + "/74").c_str(), 0755);  // 't' in hexadecimal
  struct Case {
    const char* Name;
    std::string Bytes;
    bool Shows;
  };
  const Case Cases[] = {
      {"tcup", Entry(false, 20, true), true},
      {"tnocup", Entry(false, 20, false), false},
      {"twidecup", Entry(true, 20, true), true},
      {"twidenocup", Entry(true, 20, false), false},
      {"tfewstrings", Entry(false, 5, true), false},  // no "cup" among them
      {"tgarbage", "not terminfo", true},             // not an entry: taken to be usual
      {"tshort", Entry(false, 20, true).substr(0, 30), true},
  };
  for (const Case& C : Cases) {
    std::ofstream(Folder + "/t/" + C.Name, std::ios::binary) << C.Bytes;
    EXPECT_EQ(WhyNoPicture(C.Name, {Folder}).empty(), C.Shows) << C.Name;
  }
  // Found by its letter in hexadecimal, as some systems keep them.
  std::ofstream(Folder + "/74/thex", std::ios::binary) << Entry(false, 20, false);
  EXPECT_EQ(WhyNoPicture("thex", {Folder}), "the terminal 'thex' cannot place its cursor");
  // Not found anywhere: one of the usual terminals.
  EXPECT_EQ(WhyNoPicture("tunknown", {Folder}), "");
  EXPECT_EQ(WhyNoPicture("../t/tnocup", {Folder}), "") << "TERM names no path";
}

TEST(TerminalKind, DumbOrNoTerminalIsRefused) {
  EXPECT_EQ(WhyNoPicture("dumb", {}), "the terminal 'dumb' cannot place its cursor");
  EXPECT_EQ(WhyNoPicture(nullptr, {}),
            "TERM is not set, so nothing says the terminal can place its cursor");
  EXPECT_EQ(WhyNoPicture("", {}),
            "TERM is not set, so nothing says the terminal can place its cursor");
  // The system's own entries, where they are installed.
  EXPECT_EQ(WhyNoPicture("xterm", TerminfoFolders()), "");
}
