// The road of a presented frame, the same in every backend: the observers
// take it, the backend shows it, the observers have it as shown, input is
// collected, the gamepad sampled and the autopilot steers; at the end the
// backend closes before the observers finish. And the picture a host
// shows: the exact one or the chosen source, switched between.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/common/PictureChoice.h"
#include "platform/BasicMachine.h"
#include "platform/KeyNames.h"

namespace {

using Log = std::vector<std::string>;

class RoadMachine : public BasicMachine {
 public:
  explicit RoadMachine(Log& Said) : BasicMachine({}), Said(Said) {}
  // Where a person's key arrives: "poll", "gamepad" or nowhere.
  std::string KeyFrom;

 protected:
  void ShowFrame(const PresentedFrame& Frame) override {
    Said.push_back("show " + std::to_string(Frame.Number));
  }
  void PollInput() override { Input("poll"); }
  void SampleGamepad() override { Input("gamepad"); }
  void WaitForKeystroke() override { ExitProcess(0); }
  int Close(int ExitCode) override {
    Said.push_back("close " + std::to_string(ExitCode));
    return ExitCode;
  }

 private:
  void Input(const std::string& Where) {
    Said.push_back(Where);
    if (KeyFrom == Where) Keys().Put(PcKey::Space);
  }
  Log& Said;
};

class Watcher : public FrameObserver {
 public:
  Watcher(std::string Name, Log& Said, int EndsWith = -1)
      : Name(std::move(Name)), Said(Said), EndsWith(EndsWith) {}
  void Presented(const PresentedFrame& Frame) override {
    Said.push_back(Name + " presented " + std::to_string(Frame.Number));
  }
  void Shown(const PresentedFrame& Frame, Platform&) override {
    Said.push_back(Name + " shown " + std::to_string(Frame.Number));
  }
  int Finish(int ExitCode, Platform&) override {
    Said.push_back(Name + " finish " + std::to_string(ExitCode));
    return EndsWith < 0 ? ExitCode : EndsWith;
  }

 private:
  std::string Name;
  Log& Said;
  int EndsWith;
};

}  // namespace

TEST(FrameRoad, ObserversShowInputThenTheAutopilot) {
  struct Case {
    const char* KeyFrom;
    bool StillFlying;  // a key waiting when the pilot steers hands the flight back
  };
  for (const Case C : {Case{"", true}, Case{"poll", false}, Case{"gamepad", false}}) {
    Log Said;
    RoadMachine Machine(Said);
    Watcher Scene("scene", Said), Trace("trace", Said);
    Machine.AddFrameObserver(Scene);
    Machine.AddFrameObserver(Trace);
    Machine.FlyByAutopilot(1);
    Machine.KeyFrom = C.KeyFrom;
    PresentedFrame Frame;
    Frame.Number = 7;
    Machine.FramePresented(Frame);
    EXPECT_EQ(Said, (Log{"scene presented 7", "trace presented 7", "show 7", "scene shown 7",
                         "trace shown 7", "poll", "gamepad"}))
        << C.KeyFrom;
    EXPECT_EQ(Machine.AutopilotFlying(), C.StillFlying) << C.KeyFrom;
  }
}

TEST(FrameRoad, TheBackendClosesThenEachObserverFinishesWithTheCodeSoFar) {
  Log Said;
  RoadMachine Machine(Said);
  Watcher Failed("recording", Said, 4), Trace("trace", Said);
  Machine.AddFrameObserver(Failed);
  Machine.AddFrameObserver(Trace);
  EXPECT_EQ(Machine.Finish(0), 4);
  EXPECT_EQ(Said, (Log{"close 0", "recording finish 0", "trace finish 4"}));
}

namespace {

// A source of a fixed picture that remembers what the host said of it.
class SaidSource : public PictureSource {
 public:
  explicit SaidSource(int Width) : Width(Width) {}
  Picture Current() override { return {Width, 1, nullptr, nullptr}; }
  void ShownAt(int W, int H) override { At = {W, H}; }
  void ShownBetween(U32 Weight) override { Between = Weight; }
  int Width;
  std::pair<int, int> At{};
  U32 Between = 0;
};

}  // namespace

TEST(PictureChoice, TheExactPictureUntilAnotherIsChosenThenSwitchedBetweenThem) {
  SaidSource Exact(320), Enhanced(1280);
  PictureChoice Choice(Exact);
  EXPECT_TRUE(Choice.ShowsExact());
  EXPECT_FALSE(Choice.Switch()) << "nothing else to switch to";
  EXPECT_EQ(Choice.Current().Width, 320);

  Choice.Choose(Enhanced);
  EXPECT_FALSE(Choice.ShowsExact());
  Choice.ShownAt(800, 600);
  Choice.ShownBetween(100);
  EXPECT_EQ(Choice.Current().Width, 1280);
  EXPECT_EQ(Enhanced.At, (std::pair{800, 600}));
  EXPECT_EQ(Enhanced.Between, 100u);

  // Switched to the exact picture, the host's words reach it alone.
  EXPECT_TRUE(Choice.Switch());
  EXPECT_TRUE(Choice.ShowsExact());
  Choice.ShownAt(640, 480);
  EXPECT_EQ(Choice.Current().Width, 320);
  EXPECT_EQ(Exact.At, (std::pair{640, 480}));
  EXPECT_EQ(Enhanced.At, (std::pair{800, 600}));

  EXPECT_TRUE(Choice.Switch());
  EXPECT_EQ(Choice.Current().Width, 1280);
}
