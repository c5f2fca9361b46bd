// The headless backend: no window. Video memory keeps whatever was last
// copied into it; keys and mouse motion come from a flight script. Traces
// and pictures of the frames are the observers' that the entry point hangs
// on it (a CaptureSink).
#pragma once

#include <optional>

#include "host/headless/FlightScript.h"
#include "platform/BasicMachine.h"

struct HeadlessOptions {
  std::optional<FlightScript> Script;
};

class HeadlessMachine : public BasicMachine {
 public:
  HeadlessMachine(const MachineOptions& Machine, HeadlessOptions Options);

 protected:
  void StartFrame(U32 Number) override;
  void WaitForKeystroke() override;

 private:
  // Applies the next command; false when the script is exhausted.
  bool ApplyNextCommand(bool Waiting);
  [[noreturn]] void EndOfRun();

  HeadlessOptions Flight;
  std::size_t NextCommand = 0;
  U32 FrameBudget = 0;
};
