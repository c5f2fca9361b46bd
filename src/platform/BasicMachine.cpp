#include "platform/BasicMachine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "platform/Signals.h"

namespace {

// Writes all of Text to a file descriptor; 0 or the error number.
int WriteAll(int Descriptor, const char* Text, std::size_t Length) {
  while (Length > 0) {
    ssize_t Written = write(Descriptor, Text, Length);
    if (Written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    Text += Written;
    Length -= static_cast<std::size_t>(Written);
  }
  return 0;
}

// Standard output and error are one terminal: what goes to either moves
// the same cursor.
bool OneTerminal() {
  struct stat Output {};
  struct stat Error {};
  return isatty(STDOUT_FILENO) && isatty(STDERR_FILENO) && fstat(STDOUT_FILENO, &Output) == 0 &&
         fstat(STDERR_FILENO, &Error) == 0 && Output.st_rdev == Error.st_rdev;
}

// Whole mickeys out of Rest, which keeps the fraction. The counters are
// 16-bit: a burst beyond that is clipped, not wrapped.
I16 WholeMickeys(double& Rest) {
  const double Whole = std::clamp(std::trunc(Rest), -32767.0, 32767.0);
  Rest -= Whole;
  return static_cast<I16>(Whole);
}

}  // namespace

BasicMachine::BasicMachine(const MachineOptions& Options)
    : Setup(Options), Memory(Options.MemorySize), Colours(DefaultPalette()) {}

void BasicMachine::SetVideoMode(U8 Mode) {
  CurrentMode = Mode;
  Video.fill(0);
  Colours = DefaultPalette();
  DacEntry = 0;
  DacComponent = 0;
  if (Mode == GraphicsMode) EnterGraphicsPhase();
}

void BasicMachine::StartPaletteWrite(U8 Index) {
  DacEntry = Index;
  DacComponent = 0;
}

void BasicMachine::WritePaletteComponent(U8 Value) {
  // The DAC keeps six bits of each component and moves to the next entry
  // after blue, wrapping after entry 255.
  Colours[static_cast<std::size_t>(DacEntry * 3 + DacComponent)] = static_cast<U8>(Value & 63);
  if (++DacComponent == 3) {
    DacComponent = 0;
    DacEntry = (DacEntry + 1) & 255;
  }
}

void BasicMachine::BeginFrame(U32 Number) {
  if (InterruptRequested()) ExitProcess(InterruptExitCode);
  if (Setup.FrameLimit && Number > *Setup.FrameLimit) ExitProcess(0);
  StartFrame(Number);
}

bool BasicMachine::KeyWaiting() {
  if (InterruptRequested()) ExitProcess(InterruptExitCode);
  PollInput();
  return !Buffer.Empty();
}

U16 BasicMachine::ReadKeystroke() {
  while (Buffer.Empty()) {
    if (InterruptRequested()) ExitProcess(InterruptExitCode);
    WaitForKeystroke();
  }
  return Buffer.Take();
}

U16 BasicMachine::ResetMouse() {
  MickeysX = 0;
  MickeysY = 0;
  return Setup.MouseInstalled ? 0xFFFF : 0;
}

void BasicMachine::ReadMouseMotion(I16& DX, I16& DY) {
  DX = MickeysX;
  DY = MickeysY;
  MickeysX = 0;
  MickeysY = 0;
}

void BasicMachine::AddMouseMotion(I16 DX, I16 DY) {
  if (!Setup.MouseInstalled) return;
  MickeysX = Add16(MickeysX, DX);
  MickeysY = Add16(MickeysY, DY);
}

void BasicMachine::AddPointerMotion(double DX, double DY) {
  PointerRestX += DX * Setup.MouseScale;
  PointerRestY += DY * Setup.MouseScale;
  AddMouseMotion(WholeMickeys(PointerRestX), WholeMickeys(PointerRestY));
}

void BasicMachine::DropPointerFraction() {
  PointerRestX = 0;
  PointerRestY = 0;
}

void BasicMachine::FramePresented(const PresentedFrame& Frame) {
  for (FrameObserver* Observer : Observers) Observer->Presented(Frame);
  ShowFrame(Frame);
  for (FrameObserver* Observer : Observers) Observer->Shown(Frame, *this);
  PollInput();
  SampleGamepad();
  Steer(Frame);
}

int BasicMachine::FinishObservers(int ExitCode) {
  for (FrameObserver* Observer : Observers) ExitCode = Observer->Finish(ExitCode, *this);
  return ExitCode;
}

void BasicMachine::FlyByAutopilot(U32 Seed) { Pilot.emplace(Seed, Setup.MouseInstalled); }

void BasicMachine::Steer(const PresentedFrame& Frame) {
  if (!Pilot) return;
  if (HandsBack(!Buffer.Empty(), MickeysX, MickeysY) || PointerRestX != 0 || PointerRestY != 0) {
    Pilot.reset();
    return;
  }
  const PilotInput In = Pilot->Next(Frame);
  for (U16 Key : In.Keys) Buffer.Put(Key);
  AddMouseMotion(In.MouseDX, In.MouseDY);
}

bool BasicMachine::RequestMemory(U16 Size, MemoryBlock& Block) {
  return Memory.Request(Size, Block);
}

int BasicMachine::WriteStandardOutput(const char* Text, std::size_t Length) {
  const int Error = WriteAll(STDOUT_FILENO, Text, Length);
  if (Error == 0 && Length > 0) OutputLineOpen = Text[Length - 1] != '\n';
  return Error;
}

void BasicMachine::WriteStandardError(const char* Text, std::size_t Length) {
  // A message shown on the terminal of the dots starts a line of its own;
  // standard output itself is left as the program wrote it.
  if (OutputLineOpen && Length > 0 && OneTerminal()) {
    WriteAll(STDERR_FILENO, "\n", 1);
    OutputLineOpen = Text[Length - 1] != '\n';
  }
  WriteAll(STDERR_FILENO, Text, Length);
}

void BasicMachine::EndOutputLine() {
  if (!OutputLineOpen || !isatty(STDOUT_FILENO)) return;
  OutputLineOpen = false;
  WriteAll(STDOUT_FILENO, "\n", 1);
}
