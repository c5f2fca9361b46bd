// The seeded random flights of the soak and of the sanitizer check: the same
// seed gives the same flight, and a flight of N frames draws N frames.
#include <gtest/gtest.h>

#include "QuietMachine.h"
#include "RandomFlight.h"
#include "TestFlights.h"
#include "platform/KeyboardBuffer.h"
#include "shell/Startup.h"

TEST(RandomFlight, SameSeedSameFlightOtherSeedOtherFlight) {
  EXPECT_EQ(RandomFlightScript(42, 5000), RandomFlightScript(42, 5000));
  EXPECT_NE(RandomFlightScript(42, 5000), RandomFlightScript(43, 5000));
  // A pinned start: a change to the generator changes every flight it made.
  const std::string Start =
      "# random flight, seed 7, 40 frames\nframes 8\nframes 3\nmouse 30 4\nframes 5\n";
  EXPECT_EQ(RandomFlightScript(7, 40).substr(0, Start.size()), Start);
}

TEST(RandomFlight, FramesAddUpAndOnlyTheLastReadsEsc) {
  const U16 Esc = Keystroke(27, 0x01);
  for (U32 Frames : {1u, 2u, 3u, 777u, 20000u}) {
    const FlightScript Script = ParsedScript(RandomFlightScript(Frames, Frames));
    ASSERT_GE(Script.Commands.size(), 2u);
    U32 Total = 0;
    for (std::size_t K = 0; K < Script.Commands.size(); ++K) {
      const ScriptCommand& C = Script.Commands[K];
      Total += C.Frames;
      EXPECT_TRUE(C.Type != ScriptCommand::Kind::Frames || C.Frames > 0);
      for (U16 Key : C.Keys) {
        EXPECT_NE(Key, 0) << "a key without a code makes the run wait";
        EXPECT_EQ(Key == Esc, K + 2 == Script.Commands.size())
            << Frames << " frames, line " << C.Line;
      }
    }
    EXPECT_EQ(Total, Frames);
  }
}

TEST(RandomFlight, FlownHeadlessItDrawsEveryFrameAndEndsWithEsc) {
  HeadlessOptions Options;
  Options.Script = ParsedScript(RandomFlightScript(5, 600));
  QuietMachine Machine({}, std::move(Options));
  Program P(Machine);
  EXPECT_EQ(RunProgram(P), 0);
  EXPECT_EQ(Machine.Presented, 600u);
  EXPECT_EQ(P.Controls.LastKey, 27);
  EXPECT_EQ(Machine.Mode(), TextMode) << "the run went through shutdown";
}
