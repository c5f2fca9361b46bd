// The entry point: reads the command line, opens the chosen backend and
// runs the program on it.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "host/CommandLine.h"
#include "host/ExitCodes.h"
#include "host/ExportMaps.h"
#include "host/Fly.h"
#include "host/StandardStreams.h"
#include "host/capture/GifRecorder.h"
#include "host/headless/HeadlessMachine.h"
#include "host/terminal/TerminalMachine.h"
#include "platform/Signals.h"
#ifdef FLYOVER_WINDOW
#include "host/window/WindowMachine.h"
#endif

namespace {

// A flight script larger than this is not a flight script.
constexpr std::streamoff ScriptLimit = 16 * 1024 * 1024;

int Fail(const std::string& Message) {
  std::fprintf(stderr, "flyover: %s\n", Message.c_str());
  return UsageExitCode;
}

bool IsDirectory(const std::string& Path) {
  struct stat Info {};
  return stat(Path.c_str(), &Info) == 0 && S_ISDIR(Info.st_mode);
}

// The folder a file of Path goes into: "." for a bare name.
std::string FolderOf(const std::string& Path) {
  const std::size_t Slash = Path.rfind('/');
  if (Slash == std::string::npos) return ".";
  return Slash == 0 ? "/" : Path.substr(0, Slash);
}

// Reads and checks the flight script; on failure says why in Error.
bool LoadScript(const std::string& Path, FlightScript& Script, std::string& Error) {
  if (IsDirectory(Path)) {
    Error = Path + ": is a directory, not a flight script";
    return false;
  }
  std::ifstream File(Path, std::ios::binary);
  if (!File) {
    Error = Path + ": " + std::strerror(errno);
    return false;
  }
  std::ostringstream Text;
  char Chunk[65536];
  std::streamoff Total = 0;
  while (File.read(Chunk, sizeof Chunk) || File.gcount() > 0) {
    Total += File.gcount();
    if (Total > ScriptLimit) {
      Error = Path + ": too large for a flight script (more than 16 MiB)";
      return false;
    }
    Text.write(Chunk, File.gcount());
  }
  if (File.bad()) {
    Error = Path + ": cannot be read";
    return false;
  }
  ScriptError Bad;
  if (!ParseFlightScript(Text.str(), Script, Bad)) {
    Error = Path + ":" + std::to_string(Bad.Line) + ": " + Bad.Message;
    return false;
  }
  return true;
}

}  // namespace

int main(int Count, char** Arguments) {
  HoldClosedStandardStreams();
  InstallInterruptHandlers();
  CommandLineOptions O;
  std::string Error;
  if (!ParseCommandLine(Count, Arguments, O, Error)) return Fail(Error);
  if (O.Help) {
    std::fputs(HelpText().c_str(), stdout);
    return 0;
  }
  if (O.Version) {
    std::fputs(VersionText().c_str(), stdout);
    return 0;
  }

  const MachineOptions Machine = MachineOptionsOf(O);

  if (!O.ExportDirectory.empty()) {
    if (!IsDirectory(O.ExportDirectory)) return Fail(O.ExportDirectory + ": not a directory");
    HeadlessMachine Builder(Machine, {});
    return ExportMaps(Builder, O.ExportDirectory);
  }

  // The files a run writes, opened once the display is known to be there.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> TraceFile(nullptr, std::fclose);
  std::FILE* Trace = nullptr;
  std::unique_ptr<GifRecorder> Recorder;
  // The recording first: the trace file, opened last, is then never left
  // behind empty by an output that failed to open after it.
  auto OpenOutputs = [&]() {
    if (!O.RecordPath.empty() && !(Recorder = GifRecorder::Open(O.RecordPath, Error)))
      return Fail(Error);
    if (O.TracePath == "-") {
      Trace = stdout;
    } else if (!O.TracePath.empty()) {
      TraceFile.reset(std::fopen(O.TracePath.c_str(), "w"));
      if (!TraceFile) return Fail(O.TracePath + ": " + std::strerror(errno));
      Trace = TraceFile.get();
    }
    return 0;
  };

  if (O.Backend != BackendKind::Headless) {
    std::unique_ptr<BasicMachine> Display;
#ifdef FLYOVER_WINDOW
    if (O.Backend != BackendKind::Terminal) {
      if (!O.ScreenshotDirectory.empty() && !IsDirectory(O.ScreenshotDirectory))
        return Fail(O.ScreenshotDirectory + ": not a directory");
      WindowOptions Window;
      if (O.Scale) Window.Scale = *O.Scale;
      Window.Fullscreen = O.Fullscreen;
      Window.IntegerScale = O.IntegerScale;
      Window.SquarePixels = O.SquarePixels;
      Window.Vsync = O.Vsync.value_or(true);
      Window.ScreenshotDirectory = O.ScreenshotDirectory;
      if (auto Opened = WindowMachine::Open(Machine, Window, Error)) {
        if (int Code = OpenOutputs()) return Code;
        Opened->RecordTo(Trace, Recorder.get());
        Display = std::move(Opened);
      }
    }
#else
    Error =
        "no display for the window: this build has none (it was built without SDL2) (try "
        "--headless, see --help)";
#endif
    if (!Display && O.Backend != BackendKind::Window) {
      std::optional<ColourDepth> Depth;
      if (O.Colours != TerminalColours::FromEnvironment)
        Depth = O.Colours == TerminalColours::Xterm256 ? ColourDepth::Xterm256
                                                       : ColourDepth::TrueColour;
      Display = OpenTerminalMachine(Machine, Depth, Error);
      if (!Display && O.Backend == BackendKind::Automatic)
        Error = "no display for the window, and " + Error +
                "; to fly headless, give --headless with --frames N or --script FILE (see --help)";
      else if (!Display)
        Error += " (try --headless, see --help)";
    }
    if (!Display) {
      std::fprintf(stderr, "flyover: %s\n", Error.c_str());
      return NoDisplayExitCode;
    }
    return Fly(*Display);
  }

  HeadlessOptions Headless;
  Headless.PngDirectory = O.PngDirectory;
  Headless.ScreenshotPath = O.ScreenshotPath;
  if (!O.ScriptPath.empty()) {
    FlightScript Script;
    if (!LoadScript(O.ScriptPath, Script, Error)) return Fail(Error);
    Headless.Script = std::move(Script);
  }
  if (!O.PngDirectory.empty() && !IsDirectory(O.PngDirectory))
    return Fail(O.PngDirectory + ": not a directory");
  // Found out before the flight, not after it.
  if (const std::string Folder = FolderOf(O.ScreenshotPath);
      !O.ScreenshotPath.empty() && !IsDirectory(Folder))
    return Fail(O.ScreenshotPath + ": no folder " + Folder + " to write it in");
  if (int Code = OpenOutputs()) return Code;
  Headless.Trace = Trace;
  Headless.Recorder = Recorder.get();
  HeadlessMachine Flight(Machine, std::move(Headless));
  return Fly(Flight);
}
