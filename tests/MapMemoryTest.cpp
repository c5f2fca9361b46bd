// The map blocks, their adjacency test and the run-time error of exhausted
// memory.
#include <gtest/gtest.h>

#include "TestWorld.h"
#include "shell/MapMemory.h"

namespace {

// Runs the whole start-up; returns the exit code it ended with, or -1.
int StartUpEnds(TestMachine& Machine) {
  Program P(Machine);
  // A start-up that returns normally gives -1, which none of the cases expects, so it cannot pass
  // for an exit code. The machine belongs to the caller and outlives the program, so its output
  // and mode can be read afterwards.
  return ExitCodeOf([&P] { StartUp(P); }).value_or(-1);
}

// Hands out blocks at the given segments, in order, from a pool of bytes;
// the request after the last segment fails.
struct PlacedBlocks {
  std::vector<U16> Segments;
  // Room for eight blocks of 32768 bytes. The bytes always follow each other here, whatever the
  // segments say, so only the segment numbers can make a pair fail the adjacency test.
  std::vector<U8> Bytes = std::vector<U8>(256 * 1024);
  std::size_t Next = 0;
  int Requests = 0;
  bool operator()(U16, MemoryBlock& Block) {
    // Counted before the check, so a refused request is included.
    ++Requests;
    if (Next >= Segments.size()) return false;
    Block.Segment = Segments[Next];
    Block.Offset = 0;
    Block.Bytes = Bytes.data() + 32768 * Next;
    ++Next;
    return true;
  }
};

}  // namespace

TEST(AllocateMaps, AdjacentBlocksAreAccepted) {
  TestMachine Machine;
  Program P(Machine);
  AllocateMaps(P);
  // A segment step is 16 bytes, so 0x800 of them are the 32768 bytes of one block.
  EXPECT_EQ(P.Memory.HeightBlockB.Segment - P.Memory.HeightBlockA.Segment, 0x800);
  EXPECT_EQ(P.Memory.ColourBlockB.Segment - P.Memory.ColourBlockA.Segment, 0x800);
  // The host pointers must adjoin as well as the segments, so that the two halves form one run of
  // 65536 bytes.
  EXPECT_EQ(P.Memory.HeightBlockB.Bytes - P.Memory.HeightBlockA.Bytes, 32768);
  EXPECT_EQ(P.Memory.ColourBlockB.Bytes - P.Memory.ColourBlockA.Bytes, 32768);
  EXPECT_TRUE(Machine.Output.empty());
}

TEST(AllocateMaps, PairsThatAreNotAdjacent) {
  struct Case {
    const char* What;
    std::vector<U16> Segments;
    int ExitCode;
    int Requests;
  };
  // Only the two blocks of a pair are compared with each other: 0x1000 + 0x800 is 0x1800, so
  // 0x1801 leaves a gap. Start-up then ends with code 1 before it asks for more. Where the colour
  // pair lies relative to the height pair does not matter. Those cases pass the test and end with
  // 203 at the fifth request, for which no segment is listed.
  const Case Cases[] = {
      {"a gap in the height pair", {0x1000, 0x1801}, 1, 2},
      {"the height pair handed out downward", {0x1800, 0x1000}, 1, 2},
      {"a gap in the colour pair", {0x1000, 0x1800, 0x2000, 0x2900}, 1, 4},
      {"the colour pair below the height pair", {0x5000, 0x5800, 0x1000, 0x1800}, 203, 5},
      {"the colour pair far above, adjacent", {0x1000, 0x1800, 0x7000, 0x7800}, 203, 5},
  };
  for (const Case& C : Cases) {
    TestMachine Machine;
    PlacedBlocks Blocks{C.Segments};
    // Passed by reference so that the requests are counted in Blocks itself and not in a copy.
    Machine.Allocate = std::ref(Blocks);
    EXPECT_EQ(StartUpEnds(Machine), C.ExitCode) << C.What;
    EXPECT_EQ(Blocks.Requests, C.Requests) << C.What << ": no request after a failed test";
    if (C.ExitCode == 1) {
      EXPECT_EQ(Machine.Output, "Out of memory.\r\n") << C.What;
    }
  }
}

TEST(AllocateMaps, ExhaustedMemoryAtEachRequest) {
  // Enough for the first K requests only.
  const char* Lines[] = {
      "Runtime error 203 at 0001:0001.\r\n", "Runtime error 203 at 0001:0002.\r\n",
      "Runtime error 203 at 0001:0003.\r\n", "Runtime error 203 at 0001:0004.\r\n",
      "............Runtime error 203 at 0001:0005.\r\n"};
  for (U32 K = 0; K < 5; ++K) {
    // One byte short of another map block. At K = 4 the maps fit, but the 32767 bytes left are too
    // few for the 64000 of the frame buffer.
    TestMachine Machine(MachineOptions{.MemorySize = K * 32768 + 32767});
    EXPECT_EQ(StartUpEnds(Machine), 203) << K;
    EXPECT_EQ(Machine.Output, Lines[K])
        << "no \"Out of memory.\", dots only before the frame buffer";
    EXPECT_EQ(Machine.Mode(), TextMode) << "the display never leaves text mode";
  }
  // An exact fit of 195072 bytes, so a request may not use up more than its own size.
  TestMachine Enough(MachineOptions{.MemorySize = 4 * 32768 + 64000});
  Program P(Enough);
  EXPECT_NO_THROW(StartUp(P));
  EXPECT_EQ(Enough.Mode(), GraphicsMode);
}

TEST(AllocateMaps, ErrorLineGoesToStandardErrorWhenStandardOutputFails) {
  TestMachine Machine(MachineOptions{.MemorySize = 100});
  Machine.OutputError = 28;
  EXPECT_EQ(StartUpEnds(Machine), 203);
  EXPECT_EQ(Machine.Errors, "Runtime error 203 at 0001:0001.\r\n");
}
