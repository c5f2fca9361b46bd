#include "host/terminal/TerminalMachine.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/common/Pacer.h"
#include "host/terminal/TerminalKeys.h"
#include "host/terminal/TerminalKind.h"
#include "host/terminal/TerminalPicture.h"
#include "host/terminal/TerminalRestore.h"
#include "platform/Signals.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long the terminal may stay silent after an Esc before it counts as
// the Esc key rather than the start of a sequence.
constexpr auto EscDelay = std::chrono::milliseconds(40);
// How long a wait for a keystroke sleeps before it looks for an interrupt.
constexpr int WaitSlice = 50;  // milliseconds

// The picture of the window as it opens at its default size, in pixels.
constexpr double WindowWidth = 960;
constexpr double WindowHeight = 720;

constexpr std::string_view EnterScreenSequence = "\x1b[?1049h\x1b[?25l";
constexpr std::string_view MouseReportsOn = "\x1b[?1003h\x1b[?1006h";

ColourDepth DepthFromEnvironment() {
  const char* Said = std::getenv("COLORTERM");
  if (Said && (std::strcmp(Said, "truecolor") == 0 || std::strcmp(Said, "24bit") == 0))
    return ColourDepth::TrueColour;
  return ColourDepth::Xterm256;
}

class TerminalMachine : public BasicMachine {
 public:
  TerminalMachine(const MachineOptions& Machine, std::optional<ColourDepth> Depth,
                  const termios& Original)
      : BasicMachine(Machine),
        MouseReports(Machine.MouseInstalled),
        Frames(Machine.Fps),
        Original(Original),
        Picture(Depth.value_or(DepthFromEnvironment())) {}
  ~TerminalMachine() override { LeaveScreen(); }

  void SetVideoMode(U8 Mode) override {
    BasicMachine::SetVideoMode(Mode);
    if (Mode == GraphicsMode)
      EnterScreen();
    else
      LeaveScreen();
  }

 protected:
  void ShowFrame(const PresentedFrame& Frame) override {
    Picture.SetNote(LeavingNoteAt(Frame.Number, Options().Fps));
    Show();
    Frames.WaitForNextFrame();
  }

  int Close(int ExitCode) override {
    LeaveScreen();
    return ExitCode;
  }

  void PollInput() override { ReadInput(0); }

  void WaitForKeystroke() override { ReadInput(WaitSlice); }

 private:
  static constexpr int Input = STDIN_FILENO;
  static constexpr int Output = STDOUT_FILENO;

  [[noreturn]] void End(int Code) {
    LeaveScreen();
    ExitProcess(Code);
  }

  void EnterScreen() {
    if (OnScreen) return;
    termios Raw = Original;
    Raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
    Raw.c_cflag |= CS8;
    // Without ISIG, Ctrl+C reaches the program as a key, as on the old
    // machine once the graphics mode was set.
    Raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
    Raw.c_cc[VMIN] = 0;
    Raw.c_cc[VTIME] = 0;
    ArmCrashRestore(Input, Original, Output);
    ArmStopNotes();
    tcsetattr(Input, TCSANOW, &Raw);
    OnScreen = true;
    Frame.assign(EnterScreenSequence);
    if (MouseReports) Frame += MouseReportsOn;
    WriteFrame();
    Columns = Rows = 0;
    Frames.Start();
  }

  void LeaveScreen() {
    if (!OnScreen) return;
    OnScreen = false;
    DisarmStopNotes();
    DisarmCrashRestore();
    RestoreTerminal(Input, Original, Output);
  }

  // Told to stop (SIGTSTP): the terminal is given back while stopped, as
  // after Esc. Continued: it is taken again and drawn anew, whatever the
  // shell wrote on it meanwhile.
  void FollowStops() {
    if (!OnScreen) return;
    const bool Stop = StopNoted();
    if (!Stop && !ContinueNoted()) return;
    LeaveScreen();
    if (Stop) StopAsTold();
    EnterScreen();
    ContinueNoted();
    Show();
  }

  // The terminal's size now; 80 x 24 when it does not say.
  void FollowSize() {
    winsize Size{};
    int NewColumns = 80;
    int NewRows = 24;
    if (ioctl(Output, TIOCGWINSZ, &Size) == 0 && Size.ws_col > 0 && Size.ws_row > 0) {
      NewColumns = Size.ws_col;
      NewRows = Size.ws_row;
    }
    if (NewColumns == Columns && NewRows == Rows) return;
    Columns = NewColumns;
    Rows = NewRows;
    Picture.Resize(Columns, Rows, Frame);
  }

  void Show() {
    if (!OnScreen) return;
    FollowStops();
    FollowSize();
    // A terminal still busy with earlier output is not given another frame;
    // the next one it takes carries every change since.
    if (Frame.empty()) {
      pollfd Ready{Output, POLLOUT, 0};
      if (poll(&Ready, 1, 0) != 1 || !(Ready.revents & POLLOUT)) return;
    }
    Picture.Draw(Screen().data(), Palette(), Frame);
    WriteFrame();
  }

  void WriteFrame() {
    std::size_t Done = 0;
    while (Done < Frame.size()) {
      const ssize_t Written = write(Output, Frame.data() + Done, Frame.size() - Done);
      if (Written >= 0) {
        Done += static_cast<std::size_t>(Written);
      } else if (errno == EAGAIN) {
        pollfd Ready{Output, POLLOUT, 0};
        poll(&Ready, 1, WaitSlice);
      } else if (errno != EINTR) {
        break;  // the terminal is gone; its hang-up ends the run
      }
    }
    Frame.clear();
  }

  // Reads what the terminal has sent, waiting up to WaitMilliseconds for it.
  void ReadInput(int WaitMilliseconds) {
    if (!OnScreen) return;
    FollowStops();
    const auto Now = Clock::now();
    if (Decoder.Waiting()) {
      const auto Left =
          std::chrono::duration_cast<std::chrono::milliseconds>(LastByte + EscDelay - Now);
      WaitMilliseconds = std::clamp(static_cast<int>(Left.count()) + 1, 0, WaitMilliseconds);
    }
    pollfd Ready{Input, POLLIN, 0};
    if (poll(&Ready, 1, WaitMilliseconds) == 1) {
      // The terminal was closed: a hang-up, whether or not its SIGHUP came
      // first.
      if (Ready.revents & (POLLHUP | POLLERR | POLLNVAL)) End(InterruptExitCode);
      char Bytes[512];
      ssize_t Count;
      while ((Count = read(Input, Bytes, sizeof Bytes)) > 0) {
        Decoder.Feed(std::string_view(Bytes, static_cast<std::size_t>(Count)), Inputs);
        LastByte = Clock::now();
      }
    }
    if (Decoder.Waiting() && Clock::now() - LastByte >= EscDelay) Decoder.Flush(Inputs);
    for (const TerminalInput& In : Inputs) {
      if (In.Type == TerminalInput::Kind::Key)
        Keys().Put(In.Key);
      else
        PointerAt(In.Column, In.Row);
    }
    Inputs.clear();
  }

  // Motion between two pointer reports, in mickeys: the pointer crossing
  // the picture counts as crossing the window at its opening size, so that
  // the mouse steers alike in both, and one cell is past the driver's
  // threshold of 2 even on a wide terminal.
  void PointerAt(int Column, int Row) {
    if (PointerKnown) {
      const PictureLayout& L = Picture.Layout();
      AddPointerMotion((Column - PointerColumn) * WindowWidth / L.Columns,
                       (Row - PointerRow) * WindowHeight / L.Rows);
    }
    PointerKnown = true;
    PointerColumn = Column;
    PointerRow = Row;
  }

  bool MouseReports;
  Pacer Frames;
  termios Original;
  bool OnScreen = false;
  TerminalPicture Picture;
  int Columns = 0;
  int Rows = 0;
  std::string Frame;
  TerminalKeyDecoder Decoder;
  std::vector<TerminalInput> Inputs;
  Clock::time_point LastByte;
  bool PointerKnown = false;
  int PointerColumn = 0;
  int PointerRow = 0;
};

}  // namespace

std::string_view LeavingNoteAt(U32 Tick, int Fps) {
  const U32 Rate = static_cast<U32>(Fps > 0 ? Fps : MachineOptions{}.Fps);
  return Tick <= 3 * Rate ? "Esc leaves" : "";
}

std::unique_ptr<BasicMachine> OpenTerminalMachine(const MachineOptions& Machine,
                                                  std::optional<ColourDepth> Depth,
                                                  std::string& Error) {
  termios Original{};
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO) || tcgetattr(STDIN_FILENO, &Original) != 0) {
    Error = "standard input and output are not a terminal";
    return nullptr;
  }
  Error = WhyNoPicture(std::getenv("TERM"), TerminfoFolders());
  if (!Error.empty()) return nullptr;
  return std::make_unique<TerminalMachine>(Machine, Depth, Original);
}
