// The entry point: reads the command line, opens the chosen backend and
// runs the program on it.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "enhanced/RenderWorkers.h"
#include "host/CommandLine.h"
#include "host/EnhancedPictures.h"
#include "host/ExportMaps.h"
#include "host/Fly.h"
#include "host/LoadedMaps.h"
#include "host/OutputFiles.h"
#include "host/Settings.h"
#include "host/capture/CaptureSink.h"
#include "host/capture/FilmRecorder.h"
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

#ifdef FLYOVER_WINDOW
// The window as the command line, the settings file and a screensaver's
// window ask for it: the command line wins over the file.
WindowOptions WindowOptionsOf(const CommandLineOptions& Options, const Settings& Remembered) {
  WindowOptions Window;
  Window.ScaleGiven = Options.Scale.has_value();
  if (Options.Scale) {
    Window.Scale = *Options.Scale;
  } else if (Remembered.Width && Remembered.Height) {
    Window.Width = *Remembered.Width;
    Window.Height = *Remembered.Height;
  }
  // A yes or a no on the command line wins; the file has the rest.
  auto Chosen = [&](bool CommandLineOptions::*Member, std::optional<bool> File) {
    return SwitchGiven(Options, Member) ? Options.*Member : File.value_or(false);
  };
  Window.Fullscreen = Chosen(&CommandLineOptions::Fullscreen, Remembered.Fullscreen);
  Window.IntegerScale = Chosen(&CommandLineOptions::IntegerScale, Remembered.IntegerScale);
  Window.SquarePixels = Chosen(&CommandLineOptions::SquarePixels, Remembered.SquarePixels);
  Window.Vsync = Options.Vsync.value_or(Remembered.Vsync.value_or(true));
  Window.ScreenshotDirectory = !Options.ScreenshotDirectory.empty()
                                   ? Options.ScreenshotDirectory
                                   : Remembered.ScreenshotDirectory;
  Window.PauseUnfocused = Options.PauseUnfocused;
  // A screensaver fills the screen unless told otherwise.
  Window.Widescreen = Chosen(&CommandLineOptions::Widescreen,
                             Options.WindowId ? std::optional(true) : Remembered.Widescreen);
  Window.Smooth = Chosen(&CommandLineOptions::Smooth, Remembered.Smooth);
  Window.ExistingWindow = Options.WindowId.value_or(0);
  Window.HintKeys = !Remembered.KeysHinted.value_or(false);
  if (Options.Seed.value_or(0) != 0) Window.World = "seed " + std::to_string(*Options.Seed);
  if (!Options.HeightMapPath.empty()) Window.World = "map " + Options.HeightMapPath;
  return Window;
}

// What the user changed while flying, written over the settings that were
// read (never over a file that could not be); why it was not written, or
// nothing.
std::string Remember(const std::string& Path, Settings Values, const WindowChanges& Changed) {
  // A size the next start would refuse (a window manager that let it be
  // made smaller than the minimum) is not remembered.
  const bool Sized =
      Changed.Width && Changed.Height && RememberedSize(*Changed.Width, *Changed.Height);
  if (!Sized && !Changed.Fullscreen && !Changed.KeysHinted && !Changed.SquarePixels &&
      !Changed.IntegerScale && !Changed.Widescreen && !Changed.Smooth)
    return "";
  if (Changed.SquarePixels) Values.SquarePixels = Changed.SquarePixels;
  if (Changed.IntegerScale) Values.IntegerScale = Changed.IntegerScale;
  if (Changed.Widescreen) Values.Widescreen = Changed.Widescreen;
  if (Changed.Smooth) Values.Smooth = Changed.Smooth;
  if (Changed.KeysHinted) Values.KeysHinted = true;
  if (Sized) {
    Values.Width = Changed.Width;
    Values.Height = Changed.Height;
  }
  if (Changed.Fullscreen) Values.Fullscreen = Changed.Fullscreen;
  std::string Error;
  return SaveSettings(Path, Values, Error) ? "" : Error;
}
#endif

// The enhanced picture's threads and its picture, started before the run,
// so that a machine short of them is found before anything is written.
bool Prepared(EnhancedPictures& Enhanced, const CommandLineOptions& Options, int Threads,
              std::string& Error) {
  try {
    Enhanced.Prepare();
    return true;
  } catch (const std::bad_alloc&) {
    Error = "--enhanced=" + std::to_string(Options.EnhancedWidth) + "x" +
            std::to_string(Options.EnhancedHeight) + ": not enough memory for the picture";
  } catch (const std::system_error& Failure) {
    Error = "the enhanced picture's " + std::to_string(Threads) +
            " threads cannot start: " + Failure.code().message() + " (try fewer with --threads)";
  }
  return false;
}

#ifdef FLYOVER_WINDOW
// --print-settings: the file's path, then each window setting in force as
// a line of the file, with where it came from.
int PrintSettings(const CommandLineOptions& Options) {
  const std::string Path = SettingsPath();
  Settings Remembered;
  std::vector<std::string> Warnings;
  const bool Read = !Path.empty() && LoadSettings(Path, Remembered, Warnings);
  for (const std::string& Warning : Warnings)
    std::fprintf(stderr, "flyover: %s\n", Escaped(Warning).c_str());
  struct stat Info {};
  std::string Text = "# settings file: ";
  if (Path.empty())
    Text += "none (neither XDG_CONFIG_HOME nor HOME is set)";
  else
    Text += Path + (!Read ? " (not read)" : stat(Path.c_str(), &Info) != 0 ? " (none yet)" : "");
  Text += "\n";
  const WindowOptions Window = WindowOptionsOf(Options, Remembered);
  auto Line = [&Text](std::string_view Key, const std::string& Value, bool Given, bool InFile) {
    Text.append(Key).append(" = ").append(Value);
    Text += Given ? "  # the command line\n" : InFile ? "  # the file\n" : "  # the default\n";
  };
  auto YesNo = [](bool On) { return std::string(On ? "yes" : "no"); };
  if (Window.Width > 0) {
    Line("width", std::to_string(Window.Width), false, true);
    Line("height", std::to_string(Window.Height), false, true);
  } else {
    const int Height = Window.SquarePixels ? ScreenHeight : 240;
    Line("width", std::to_string(Window.Scale * ScreenWidth), Window.ScaleGiven, false);
    Line("height", std::to_string(Window.Scale * Height), Window.ScaleGiven, false);
  }
  using O = CommandLineOptions;
  Line("fullscreen", YesNo(Window.Fullscreen), SwitchGiven(Options, &O::Fullscreen),
       Remembered.Fullscreen.has_value());
  Line("integer-scale", YesNo(Window.IntegerScale), SwitchGiven(Options, &O::IntegerScale),
       Remembered.IntegerScale.has_value());
  Line("square-pixels", YesNo(Window.SquarePixels), SwitchGiven(Options, &O::SquarePixels),
       Remembered.SquarePixels.has_value());
  Line("vsync", YesNo(Window.Vsync), Options.Vsync.has_value(), Remembered.Vsync.has_value());
  Line("screenshot-dir", Window.ScreenshotDirectory.empty() ? "." : Window.ScreenshotDirectory,
       !Options.ScreenshotDirectory.empty(), !Remembered.ScreenshotDirectory.empty());
  const bool EnhancedGiven = Options.Enhanced || SwitchGiven(Options, &O::Enhanced);
  Line("enhanced", YesNo(EnhancedGiven ? Options.Enhanced : Remembered.Enhanced.value_or(false)),
       EnhancedGiven, Remembered.Enhanced.has_value());
  Line("widescreen", YesNo(Window.Widescreen), SwitchGiven(Options, &O::Widescreen),
       Remembered.Widescreen.has_value());
  Line("smooth", YesNo(Window.Smooth), SwitchGiven(Options, &O::Smooth),
       Remembered.Smooth.has_value());
  Line("keys-hinted", YesNo(!Window.HintKeys), false, Remembered.KeysHinted.has_value());
  std::fputs(Text.c_str(), stdout);
  return 0;
}
#endif

// The film --record asks for: the exact picture enlarged by whole factors
// to 4:3 (5 x 6: a person saw the old display's pixels a fifth taller than
// wide), or the enhanced picture at its size. Its rate: --record-rate's,
// or the display's (DisplayRate, 0 when the pictures are the ticks), or
// that of the ticks.
FilmSettings FilmSettingsOf(const CommandLineOptions& Options, int DisplayRate) {
  const int Rate = Options.RecordRate ? Options.RecordRate
                   : DisplayRate      ? DisplayRate
                   : Options.Fps > 0  ? Options.Fps
                                      : 60;
  FilmSettings Film{.Path = Options.RecordPath,
                    .Kind = RecordingKindOf(Options.RecordPath),
                    .Rate = Rate,
                    .Quality = Options.RecordQuality.value_or(-1)};
  if (Options.RecordWidth) {
    Film.Width = Options.RecordWidth;
    Film.Height = Options.RecordHeight;
  } else if (!Options.Enhanced) {
    Film.Width = ScreenWidth * 5;
    Film.Height = ScreenHeight * 6;
  } else if (Options.EnhancedWidth) {
    Film.Width = Options.EnhancedWidth & ~1;
    Film.Height = Options.EnhancedHeight & ~1;
  }
  return Film;
}

// The screensaver's window: --window-id, or the one XSCREENSAVER_WINDOW
// names for --root or when nothing else was asked for.
bool FindExistingWindow(CommandLineOptions& Options, std::string& Error) {
  const char* Named = std::getenv("XSCREENSAVER_WINDOW");
  const bool Asked = Options.Root || (Options.Backend == BackendKind::Automatic && Named && *Named);
  if (Options.WindowId || !Asked) return true;
  Options.WindowId = Named ? WindowIdOf(Named) : std::nullopt;
  if (!Options.WindowId) {
    Error = Named
                ? "XSCREENSAVER_WINDOW: " + Quoted(Named) + " is not a window id"
                : "--root needs XSCREENSAVER_WINDOW, the window to draw into (or give --window-id)";
    return false;
  }
  Options.Backend = BackendKind::Window;
  Options.Autopilot = true;
  return true;
}

// A seed from the clock, said on standard error so that the world can be
// flown again.
U32 SaidSeedFromClock() {
  const U32 Seed = SeedFromClock();
  std::fprintf(stderr, "flyover: the world of --seed %u\n", static_cast<unsigned>(Seed));
  return Seed;
}

// What every backend opens from: the options, and what was made of them
// before any backend opened.
struct Preparations {
  const CommandLineOptions& Options;
  MachineOptions Machine;
  int Threads = 1;
  FlightScript Script = {};
  CaptureOptions Outputs = {};
  std::unique_ptr<GifRecorder> Recorder = nullptr;
  std::unique_ptr<FilmRecorder> Film = nullptr;
};

// The recording starts once the backend that shows it is open; a film at
// DisplayRate pictures a second where the backend shows them at the
// display's rate (0: at that of the ticks).
bool StartRecorder(Preparations& Run, std::string& Error, int DisplayRate = 0) {
  const std::string& Path = Run.Options.RecordPath;
  if (IsFilm(RecordingKindOf(Path))) {
    if (!(Run.Film = FilmRecorder::Open(FilmSettingsOf(Run.Options, DisplayRate), Error)))
      return false;
  } else if (!Path.empty() && !(Run.Recorder = GifRecorder::Open(Path, Error))) {
    return false;
  }
  Run.Outputs.Recorder = Run.Recorder.get();
  Run.Outputs.Film = Run.Film.get();
  return true;
}

// Each backend opens itself into Opened and returns 0, or says why not in
// Error and returns the exit code: NoDisplayExitCode when it has no
// display (the next backend of an automatic choice is tried).
using Opener = int (*)(Preparations& Run, OpenedBackend& Opened, std::string& Error);

int OpenWindow([[maybe_unused]] Preparations& Run, [[maybe_unused]] OpenedBackend& Opened,
               std::string& Error) {
#ifdef FLYOVER_WINDOW
  const CommandLineOptions& Options = Run.Options;
  // A screensaver neither reads nor writes the settings.
  std::string SettingsFile = Options.WindowId ? "" : SettingsPath();
  Settings Remembered;
  std::vector<std::string> Warnings;
  // A file that cannot be read is never written over.
  if (!SettingsFile.empty() && !LoadSettings(SettingsFile, Remembered, Warnings))
    SettingsFile.clear();
  for (const std::string& Warning : Warnings)
    std::fprintf(stderr, "flyover: %s\n", Escaped(Warning).c_str());
  WindowOptions Shape = WindowOptionsOf(Options, Remembered);
  // The keys are hinted once per settings file, where there is one.
  Shape.HintKeys = Shape.HintKeys && !SettingsFile.empty();
  auto Window = WindowMachine::Open(Run.Machine, Shape, Error);
  if (!Window) return NoDisplayExitCode;
  if (!StartRecorder(Run, Error, Options.Smooth ? Window->DisplayRate() : 0)) return UsageExitCode;
  // Flushed at once, so that the trace can be followed while flying; the
  // recording is timed as the frames were shown.
  Run.Outputs.FlushEachLine = true;
  auto Outputs = std::make_unique<CaptureSink>(std::move(Run.Outputs), Window->Pictures());
  Window->AddFrameObserver(*Outputs);
  Window->ScreenshotsTo(*Outputs);
  Opened.Outputs = std::move(Outputs);
  // F8 switches to the enhanced picture also when it is not shown first.
  Opened.Enhanced = std::make_unique<EnhancedPictures>(*Window, Run.Threads, Options.EnhancedWidth,
                                                       Options.EnhancedHeight);
  if (Options.Enhanced && !Prepared(*Opened.Enhanced, Options, Run.Threads, Error))
    return UsageExitCode;
  if (!Options.Threads) Opened.Enhanced->ThreadsAsDrawsNeed();
  Window->Pictures().Choose(*Opened.Enhanced);
  const bool Enhanced = Options.Enhanced || SwitchGiven(Options, &CommandLineOptions::Enhanced)
                            ? Options.Enhanced
                            : Remembered.Enhanced.value_or(false);
  if (!Enhanced) Window->Pictures().Switch();
  // Said once: these show with the enhanced picture, which F8 brings.
  if (!Enhanced && (Options.Widescreen || Options.Smooth))
    std::fprintf(stderr, "flyover: %s shows once F8 switches to the enhanced picture\n",
                 Options.Smooth ? "--smooth" : "--widescreen");
  if (!SettingsFile.empty()) {
    Window->SaveChangesBy([SettingsFile, Remembered](const WindowChanges& Changed) {
      return Remember(SettingsFile, Remembered, Changed);
    });
    Opened.Landed = [Shown = Window.get(), SettingsFile, Remembered] {
      const std::string Error = Remember(SettingsFile, Remembered, Shown->Changes());
      if (!Error.empty())
        std::fprintf(stderr, "flyover: the window's settings were not saved: %s\n", Error.c_str());
    };
  }
  Opened.Machine = std::move(Window);
  return 0;
#else
  Error =
      "no display for the window: this build has none (it was built without SDL2) (try "
      "--headless, see --help)";
  return NoDisplayExitCode;
#endif
}

int OpenTerminal(Preparations& Run, OpenedBackend& Opened, std::string& Error) {
  const CommandLineOptions& Options = Run.Options;
  std::optional<ColourDepth> Depth;
  if (Options.Colours != TerminalColours::FromEnvironment)
    Depth = Options.Colours == TerminalColours::Xterm256 ? ColourDepth::Xterm256
                                                         : ColourDepth::TrueColour;
  Opened.Machine = OpenTerminalMachine(Run.Machine, Depth, Error);
  if (Opened.Machine) return 0;
  if (Options.Backend == BackendKind::Automatic)
    Error = "no display for the window, and " + Error +
            "; to fly headless, give --headless with --frames N or --script FILE (see --help)";
  else
    Error += " (try --headless, see --help)";
  return NoDisplayExitCode;
}

int OpenHeadless(Preparations& Run, OpenedBackend& Opened, std::string& Error) {
  const CommandLineOptions& Options = Run.Options;
  HeadlessOptions Headless;
  if (!Options.ScriptPath.empty()) Headless.Script = std::move(Run.Script);
  if (!StartRecorder(Run, Error)) return UsageExitCode;
  auto Flight = std::make_unique<HeadlessMachine>(Run.Machine, std::move(Headless));
  if (Options.Enhanced) {
    Opened.Enhanced = std::make_unique<EnhancedPictures>(
        *Flight, Run.Threads, Options.EnhancedWidth, Options.EnhancedHeight);
    if (!Prepared(*Opened.Enhanced, Options, Run.Threads, Error)) return UsageExitCode;
  }
  // The outputs take the picture of the run: the exact one or the enhanced.
  Run.Outputs.RecordFps = Run.Machine.Fps;
  Run.Outputs.PngDirectory = Options.PngDirectory;
  Run.Outputs.ScreenshotPath = Options.ScreenshotPath;
  Run.Outputs.FilmRate = Options.RecordRate;
  PictureSource& Pictures =
      Opened.Enhanced ? *Opened.Enhanced : static_cast<PictureSource&>(*Flight);
  auto Outputs = std::make_unique<CaptureSink>(std::move(Run.Outputs), Pictures);
  Flight->AddFrameObserver(*Outputs);
  Opened.Outputs = std::move(Outputs);
  Opened.Machine = std::move(Flight);
  return 0;
}

// The native backends, in the order that a choice at run time tries them.
struct BackendRow {
  BackendKind Kind;
  Opener Open;
};
constexpr BackendRow BackendTable[] = {
    {BackendKind::Window, OpenWindow},
    {BackendKind::Terminal, OpenTerminal},
    {BackendKind::Headless, OpenHeadless},
};

int FlyFromCommandLine(int Count, char** Arguments) {
  CommandLineOptions Options;
  std::string Error;
  if (!ParseCommandLine(Count, Arguments, Options, Error)) return Fail(Error);
  if (Options.Help) {
    std::fputs(HelpText().c_str(), stdout);
    return 0;
  }
  if (Options.Version) {
    std::fputs(VersionText().c_str(), stdout);
    return 0;
  }
  if (Options.PrintSettings) {
#ifdef FLYOVER_WINDOW
    return PrintSettings(Options);
#else
    return Fail("--print-settings: this build has no window (it was built without SDL2)");
#endif
  }

  if (!FindExistingWindow(Options, Error)) return Fail(Error);
  // Said once nothing refuses the run, so that a refusal is its one line.
  const std::vector<std::string> Ignored = IgnoredOptions(Options);
  auto Warn = [&Ignored] {
    for (const std::string& Line : Ignored)
      std::fprintf(stderr, "flyover: %s\n", Escaped(Line).c_str());
  };
  // A screensaver shows the enhanced picture, at the window's size unless
  // one was given.
  if (Options.WindowId) Options.Enhanced = true;
  Preparations Run{.Options = Options,
                   .Machine = MachineOptionsOf(Options),
                   .Threads = Options.Threads.value_or(DefaultRenderThreads())};
  if (Options.Enhanced && Options.EnhancedWidth == 0 && Options.Backend == BackendKind::Headless)
    return Fail("--enhanced needs a size in a headless run: --enhanced=WxH");

  // The landscape: maps of the user's own, read before anything is made
  // or opened, or a seed; a screensaver flies a new world at each start.
  LoadedWorld Loaded;
  if (!Options.HeightMapPath.empty() &&
      !LoadMaps(Options.HeightMapPath, Options.ColourMapPath, Loaded, Error))
    return Fail(Error);
  if (Options.RandomSeed || (Options.WindowId && !Options.Seed && Options.HeightMapPath.empty()))
    Options.Seed = SaidSeedFromClock();
  const WorldChoice World = Options.HeightMapPath.empty()
                                ? WorldChoice{.Seed = Options.Seed.value_or(0)}
                                : Loaded.Choice();

  if (!Options.ExportDirectory.empty()) {
    if (const std::string Why = CheckOutputFiles(Options); !Why.empty()) return Fail(Why);
    Warn();
    HeadlessMachine Builder(Run.Machine, {});
    return ExportMaps(Builder, Options.ExportDirectory, World);
  }

  // Everything that could stop the run is found before it: the script, and
  // the outputs, none of which is made before its first frame.
  if (!Options.ScriptPath.empty() && !LoadFlightScript(Options.ScriptPath, Run.Script, Error))
    return Fail(Error);
  if (const std::string Why = CheckOutputFiles(Options); !Why.empty()) return Fail(Why);
  // What the recording is, once its file is known to be free to write.
  const RecordingKind Kind = RecordingKindOf(Options.RecordPath);
  if (const std::string Why = IsFilm(Kind) ? FilmEncoderMissing(Kind) : ""; !Why.empty())
    return Fail("--record " + Options.RecordPath + ": " + Why);
  Warn();
  Run.Outputs = {.Trace = Options.TracePath == "-" ? stdout : nullptr,
                 .TracePath = Options.TracePath == "-" ? "" : Options.TracePath};

  OpenedBackend Opened;
  int Code = NoDisplayExitCode;
  for (const BackendRow& Row : BackendTable)
    if (BackendsOf(Options.Backend).Has(BackendsOf(Row.Kind)) &&
        (Code = Row.Open(Run, Opened, Error)) != NoDisplayExitCode)
      break;
  if (Code != 0) {
    std::fprintf(stderr, "flyover: %s\n", Escaped(Error).c_str());
    return Code;
  }
  return Fly(Opened, Options, World);
}

}  // namespace

int main(int Count, char** Arguments) {
  HoldClosedStandardStreams();
  InstallInterruptHandlers();
  const int Code = FlyFromCommandLine(Count, Arguments);
  // The outputs are finished: a signal that ended the run takes its course.
  TakeSignalCourse();
  return Code;
}
