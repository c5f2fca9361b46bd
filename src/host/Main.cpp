// The entry point: reads the command line, opens the chosen backend and
// runs the program on it.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "enhanced/RenderWorkers.h"
#include "host/CommandLine.h"
#include "host/EnhancedPictures.h"
#include "host/ExportMaps.h"
#include "host/Fly.h"
#include "host/OutputFiles.h"
#include "host/Settings.h"
#include "host/capture/CaptureSink.h"
#include "host/capture/GifRecorder.h"
#include "host/common/ExitCodes.h"
#include "host/common/Quoted.h"
#include "host/common/StandardStreams.h"
#include "host/headless/HeadlessMachine.h"
#include "host/terminal/TerminalMachine.h"
#include "platform/Signals.h"
#ifdef FLYOVER_WINDOW
#include "host/window/WindowMachine.h"
#endif

namespace {

// Paths and values in Message are shown with their control characters
// escaped, so that the message stays one line.
int Fail(const std::string& Message) {
  std::fprintf(stderr, "flyover: %s\n", Escaped(Message).c_str());
  return UsageExitCode;
}

bool IsDirectory(const std::string& Path) {
  struct stat Info {};
  return stat(Path.c_str(), &Info) == 0 && S_ISDIR(Info.st_mode);
}

// Why Path, which is not a folder, cannot be written into.
std::string NotAFolder(const std::string& Path) {
  struct stat Info {};
  if (stat(Path.c_str(), &Info) == 0) return "not a directory";
  return errno == ENOENT ? "no such directory" : std::strerror(errno);
}

#ifdef FLYOVER_WINDOW
// The window as the command line, the settings file and a screensaver's
// window ask for it: the command line wins over the file.
WindowOptions WindowOptionsOf(const CommandLineOptions& O, const Settings& Remembered) {
  WindowOptions Window;
  Window.ScaleGiven = O.Scale.has_value();
  if (O.Scale) {
    Window.Scale = *O.Scale;
  } else if (Remembered.Width && Remembered.Height) {
    Window.Width = *Remembered.Width;
    Window.Height = *Remembered.Height;
  }
  Window.Fullscreen = O.Fullscreen || Remembered.Fullscreen.value_or(false);
  Window.IntegerScale = O.IntegerScale || Remembered.IntegerScale.value_or(false);
  Window.SquarePixels = O.SquarePixels || Remembered.SquarePixels.value_or(false);
  Window.Vsync = O.Vsync.value_or(true);
  Window.ScreenshotDirectory = O.ScreenshotDirectory;
  Window.PauseUnfocused = O.PauseUnfocused;
  Window.Widescreen = O.Widescreen;
  Window.Smooth = O.Smooth;
  Window.ExistingWindow = O.WindowId.value_or(0);
  Window.HintKeys = !Remembered.KeysHinted.value_or(false);
  return Window;
}

// What the user changed while flying, written over the settings that were
// read (never over a file that could not be).
void Remember(const std::string& Path, Settings Values, const WindowChanges& Changed) {
  // A size the next start would refuse (a window manager that let it be
  // made smaller than the minimum) is not remembered.
  const bool Sized =
      Changed.Width && Changed.Height && RememberedSize(*Changed.Width, *Changed.Height);
  if (!Sized && !Changed.Fullscreen && !Changed.KeysHinted) return;
  if (Changed.KeysHinted) Values.KeysHinted = true;
  if (Sized) {
    Values.Width = Changed.Width;
    Values.Height = Changed.Height;
  }
  if (Changed.Fullscreen) Values.Fullscreen = Changed.Fullscreen;
  std::string Error;
  if (!SaveSettings(Path, Values, Error))
    std::fprintf(stderr, "flyover: the window's settings were not saved: %s\n", Error.c_str());
}
#endif

// The screensaver's window: --window-id, or the one XSCREENSAVER_WINDOW
// names for --root or when nothing else was asked for.
bool FindExistingWindow(CommandLineOptions& O, std::string& Error) {
  const char* Named = std::getenv("XSCREENSAVER_WINDOW");
  const bool Asked = O.Root || (O.Backend == BackendKind::Automatic && Named && *Named);
  if (O.WindowId || !Asked) return true;
  O.WindowId = Named ? WindowIdOf(Named) : std::nullopt;
  if (!O.WindowId) {
    Error = Named
                ? "XSCREENSAVER_WINDOW: " + Quoted(Named) + " is not a window id"
                : "--root needs XSCREENSAVER_WINDOW, the window to draw into (or give --window-id)";
    return false;
  }
  O.Backend = BackendKind::Window;
  O.Autopilot = true;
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

  if (!FindExistingWindow(O, Error)) return Fail(Error);
  // A screensaver shows the enhanced picture, at the window's size unless
  // one was given.
  if (O.WindowId) O.Enhanced = true;
  const MachineOptions Machine = MachineOptionsOf(O);
  const int Threads = O.Threads.value_or(DefaultRenderThreads());
  if (O.Enhanced && O.EnhancedWidth == 0 && O.Backend == BackendKind::Headless)
    return Fail("--enhanced needs a size in a headless run: --enhanced=WxH");

  if (!O.ExportDirectory.empty()) {
    if (!IsDirectory(O.ExportDirectory))
      return Fail(O.ExportDirectory + ": " + NotAFolder(O.ExportDirectory));
    HeadlessMachine Builder(Machine, {});
    return ExportMaps(Builder, O.ExportDirectory);
  }

  // Everything that could stop the run is found before it: the script, and
  // the outputs, none of which is made before its first frame.
  FlightScript Script;
  if (!O.ScriptPath.empty() && !LoadFlightScript(O.ScriptPath, Script, Error)) return Fail(Error);
  if (const std::string Why = CheckOutputFiles(O); !Why.empty()) return Fail(Why);
  std::unique_ptr<GifRecorder> Recorder;
  CaptureOptions Outputs{.Trace = O.TracePath == "-" ? stdout : nullptr,
                         .TracePath = O.TracePath == "-" ? "" : O.TracePath};
  auto StartRecorder = [&]() {
    if (!O.RecordPath.empty() && !(Recorder = GifRecorder::Open(O.RecordPath, Error)))
      return Fail(Error);
    Outputs.Recorder = Recorder.get();
    return 0;
  };

  if (O.Backend != BackendKind::Headless) {
    std::unique_ptr<BasicMachine> Display;
    // The window's enhanced picture, gone before the window it draws for.
    std::optional<EnhancedPictures> Enhanced;
#ifdef FLYOVER_WINDOW
    const WindowMachine* Window = nullptr;
    std::string SettingsFile;
    Settings Remembered;
#endif
#ifdef FLYOVER_WINDOW
    if (O.Backend != BackendKind::Terminal) {
      // A screensaver neither reads nor writes the settings.
      if (!O.WindowId) SettingsFile = SettingsPath();
      std::vector<std::string> Warnings;
      // A file that cannot be read is never written over.
      if (!SettingsFile.empty() && !LoadSettings(SettingsFile, Remembered, Warnings))
        SettingsFile.clear();
      for (const std::string& Warning : Warnings)
        std::fprintf(stderr, "flyover: %s\n", Escaped(Warning).c_str());
      WindowOptions Options = WindowOptionsOf(O, Remembered);
      // The keys are hinted once per settings file, where there is one.
      Options.HintKeys = Options.HintKeys && !SettingsFile.empty();
      if (auto Opened = WindowMachine::Open(Machine, Options, Error)) {
        if (int Code = StartRecorder()) return Code;
        Opened->RecordTo(Outputs);
        // F8 switches to the enhanced picture also when it is not shown first.
        Enhanced.emplace(*Opened, Threads, O.EnhancedWidth, O.EnhancedHeight);
        Opened->ShowPicturesOf(*Enhanced);
        if (!O.Enhanced) Opened->SwitchPictures();
        Window = Opened.get();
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
      std::fprintf(stderr, "flyover: %s\n", Escaped(Error).c_str());
      return NoDisplayExitCode;
    }
    if (O.Autopilot) Display->FlyByAutopilot(O.AutopilotSeed);
    const int Code = Enhanced ? FlyEnhanced(*Display, *Enhanced) : Fly(*Display);
#ifdef FLYOVER_WINDOW
    if (Window && !SettingsFile.empty()) Remember(SettingsFile, Remembered, Window->Changes());
#endif
    return Code;
  }

  HeadlessOptions Headless;
  Headless.PngDirectory = O.PngDirectory;
  Headless.ScreenshotPath = O.ScreenshotPath;
  if (!O.ScriptPath.empty()) Headless.Script = std::move(Script);
  if (int Code = StartRecorder()) return Code;
  Headless.Trace = Outputs.Trace;
  Headless.TracePath = Outputs.TracePath;
  Headless.Recorder = Recorder.get();
  HeadlessMachine Flight(Machine, std::move(Headless));
  if (O.Autopilot) Flight.FlyByAutopilot(O.AutopilotSeed);
  if (!O.Enhanced) return Fly(Flight);
  EnhancedPictures Enhanced(Flight, Threads, O.EnhancedWidth, O.EnhancedHeight);
  Flight.ShowPicturesOf(Enhanced);
  return FlyEnhanced(Flight, Enhanced);
}
