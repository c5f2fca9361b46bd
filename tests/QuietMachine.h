// A headless machine for the tests and the benchmarks: it flies its flight
// script with start-up's progress dots kept to itself, counts the frames it
// presents and hands each to OnFrame.
#pragma once

#include <functional>

#include "host/headless/HeadlessMachine.h"

class QuietMachine : public HeadlessMachine {
 public:
  using HeadlessMachine::HeadlessMachine;
  int WriteStandardOutput(const char*, std::size_t) override { return 0; }
  void FramePresented(const PresentedFrame& Frame) override {
    HeadlessMachine::FramePresented(Frame);
    ++Presented;
    if (OnFrame) OnFrame(Frame);
  }
  U32 Presented = 0;
  std::function<void(const PresentedFrame&)> OnFrame;
};
