#include "host/headless/HeadlessMachine.h"

HeadlessMachine::HeadlessMachine(const MachineOptions& Machine, HeadlessOptions Options)
    : BasicMachine(Machine), Flight(std::move(Options)) {}

bool HeadlessMachine::ApplyNextCommand(bool Waiting) {
  if (!Flight.Script || NextCommand >= Flight.Script->Commands.size()) return false;
  const ScriptCommand& C = Flight.Script->Commands[NextCommand++];
  switch (C.Type) {
    case ScriptCommand::Kind::Key:
      for (U16 Key : C.Keys) Keys().Put(Key);
      break;
    case ScriptCommand::Kind::Mouse: AddMouseMotion(C.DX, C.DY); break;
    case ScriptCommand::Kind::Frames:
      // While the program waits for a keystroke, frames pass undrawn.
      if (!Waiting) FrameBudget = C.Frames;
      break;
  }
  return true;
}

void HeadlessMachine::EndOfRun() { ExitProcess(0); }

void HeadlessMachine::StartFrame(U32) {
  if (!Flight.Script) return;
  while (FrameBudget == 0)
    if (!ApplyNextCommand(false)) EndOfRun();
  --FrameBudget;
}

void HeadlessMachine::WaitForKeystroke() {
  // The rest of the running frames line is dropped; the script is read on
  // until keys arrive.
  FrameBudget = 0;
  // Applies one command per call, which may be one that brings no key.
  if (!ApplyNextCommand(true)) EndOfRun();
}
