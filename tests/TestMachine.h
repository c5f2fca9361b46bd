// A machine for tests: standard output captured in a string (or failing
// with a chosen error number), keys queued by the test, and memory handed
// out as the test says.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "platform/BasicMachine.h"
#include "state/Program.h"

class TestMachine : public BasicMachine {
 public:
  explicit TestMachine(MachineOptions Options = {}) : BasicMachine(Options) {}

  void BeginFrame(U32) override {}
  void FramePresented(const PresentedFrame&) override { ++Presented; }

  int WriteStandardOutput(const char* Text, std::size_t Length) override {
    if (OutputError != 0) return OutputError;
    Output.append(Text, Length);
    return 0;
  }
  void WriteStandardError(const char* Text, std::size_t Length) override {
    Errors.append(Text, Length);
  }

  bool RequestMemory(U16 Size, MemoryBlock& Block) override {
    return Allocate ? Allocate(Size, Block) : BasicMachine::RequestMemory(Size, Block);
  }

  // Keystrokes that arrive only while the program waits for one.
  std::deque<U16> LateKeys;
  std::string Output;
  std::string Errors;
  int OutputError = 0;
  int Presented = 0;
  std::function<bool(U16, MemoryBlock&)> Allocate;

 protected:
  void WaitForKeystroke() override {
    if (LateKeys.empty()) ExitProcess(0);
    Keys().Put(LateKeys.front());
    LateKeys.pop_front();
  }
};
