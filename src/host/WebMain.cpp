// The entry point of the web build. The page turns its query into the
// program's options (web/page.js): ?fps=N and the like, and ?trace=N for a
// traced run of N frames.
#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "enhanced/RenderWorkers.h"
#include "host/CommandLine.h"
#include "host/Fly.h"
#include "host/LoadedMaps.h"
#include "host/common/ExitCodes.h"
#include "host/web/Page.h"
#include "host/web/WebMachine.h"

namespace {

void Write(const std::string& Text, bool Error) {
  PageWriteText(Text.c_str(), static_cast<int>(Text.size()), Error);
}

int Fail(const std::string& Message) {
  Write("flyover: " + Message + "\n", true);
  PageFinished(UsageExitCode);
  return UsageExitCode;
}

// The maps the page holds, or none: the picture of each as the browser
// decoded it (a 16-bit height map arrives in 8 bits).
bool TakePageMaps(LoadedWorld& World, bool& Given, std::string& Error) {
  MapPicture Pictures[2];
  std::string Names[2];
  for (int Which = 0; Which < 2; ++Which) {
    char Name[256] = {};
    int Width = 0, Height = 0;
    if (!PageMap(Which, Name, sizeof Name, &Width, &Height)) continue;
    Names[Which] = Name;
    MapPicture& Picture = Pictures[Which];
    Picture.Width = Width;
    Picture.Height = Height;
    // Checked before the pixels are taken: a picture too large is refused.
    if (!MapSizeProblem(Width, Height).empty()) continue;
    std::vector<U8> Rgba(static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height) * 4);
    PageMapPixels(Which, Rgba.data());
    for (std::size_t K = 0; K < Rgba.size(); K += 4) {
      if (Which == 0) {
        Picture.Levels.push_back(
            LuminanceOf(Rgba[K] * 257u, Rgba[K + 1] * 257u, Rgba[K + 2] * 257u));
      } else {
        Picture.Rgb.insert(Picture.Rgb.end(), {Rgba[K], Rgba[K + 1], Rgba[K + 2]});
      }
    }
  }
  Given = !Names[0].empty();
  if (!Given) return true;
  return FitMaps(Pictures[0], Names[0], Names[1].empty() ? nullptr : &Pictures[1], Names[1], World,
                 Error);
}

}  // namespace

int main(int Count, char** Arguments) {
  CommandLineOptions Options;
  std::string Error;
  // The page has no files: what reads or writes them stays with the native
  // program, as the table of options says.
  if (!ParseCommandLine(Count, Arguments, Options, Error, PageBackend)) return Fail(Error);
  if (Options.Help || Options.Version) {
    Write(Options.Help ? HelpText() : VersionText(), false);
    PageFinished(0);
    return 0;
  }

  // The landscape: the maps the visitor gave the page, or a seed.
  LoadedWorld Loaded;
  bool MapsGiven = false;
  if (!TakePageMaps(Loaded, MapsGiven, Error)) return Fail(Error);
  if (MapsGiven && (Options.Seed || Options.RandomSeed))
    return Fail("?seed and a map both choose the landscape");
  if (Options.RandomSeed) {
    Options.Seed = SeedFromClock();
    Write("flyover: the world of ?seed=" + std::to_string(*Options.Seed) + "\n", true);
  }
  const WorldChoice World =
      MapsGiven ? Loaded.Choice() : WorldChoice{.Seed = Options.Seed.value_or(0)};

  WebOptions Web;
  Web.Trace = Options.Backend == BackendKind::Headless;
  Web.Smooth = Options.Smooth;
  auto Page = std::make_unique<WebMachine>(MachineOptionsOf(Options), Web);
  OpenedBackend Opened;
  if (Options.Enhanced) {
    // The threaded page draws on its workers, as many as it started with at
    // most (FLYOVER_WEB_MOST_THREADS); the one-thread page on its own thread.
    const int Threads =
        std::min(Options.Threads.value_or(DefaultRenderThreads()), FLYOVER_WEB_MOST_THREADS);
    Opened.Enhanced = std::make_unique<EnhancedPictures>(*Page, Threads, Options.EnhancedWidth,
                                                         Options.EnhancedHeight);
    if (!Options.Threads) Opened.Enhanced->ThreadsAsDrawsNeed();
    Page->Pictures().Choose(*Opened.Enhanced);
  }
  Opened.Machine = std::move(Page);
  return Fly(Opened, Options, World);
}
