// Start-up failures whose message standard output cannot take: the message
// goes to standard error instead, and nothing else happens.
#include <gtest/gtest.h>

#include "TestMachine.h"
#include "shell/Startup.h"

TEST(StartUpFaults, BlocksNotAdjacentWhileStandardOutputFails) {
  TestMachine Machine;
  Machine.OutputError = 32;
  int Requests = 0;
  std::vector<U8> Pool(2 * 32768);
  Machine.Allocate = [&](U16, MemoryBlock& Block) {
    // The second block one paragraph too high.
    Block.Segment = static_cast<U16>(0x1000 + Requests * 0x801);
    Block.Offset = 0;
    Block.Bytes = Pool.data() + 32768 * Requests++;
    return true;
  };
  Program P(Machine);
  EXPECT_EQ(ExitCodeOf([&P] { StartUp(P); }), 1);
  EXPECT_EQ(Machine.Errors, "Out of memory.\r\n");
  EXPECT_EQ(Machine.Output, "");
  EXPECT_EQ(Requests, 2) << "no block after the failed test";
  EXPECT_EQ(Machine.Mode(), TextMode);
}
