// The entry point of the web build. The page turns its query into the
// program's options (web/page.js): ?fps=N and the like, and ?trace=N for a
// traced run of N frames.
#include <algorithm>
#include <string>
#include <utility>

#include "enhanced/RenderWorkers.h"
#include "host/CommandLine.h"
#include "host/EnhancedPictures.h"
#include "host/Fly.h"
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

}  // namespace

int main(int Count, char** Arguments) {
  CommandLineOptions O;
  std::string Error;
  if (!ParseCommandLine(Count, Arguments, O, Error)) return Fail(Error);
  if (O.Help || O.Version) {
    Write(O.Help ? HelpText() : VersionText(), false);
    PageFinished(0);
    return 0;
  }
  // The page has no files: what reads or writes them stays with the native
  // program.
  for (auto [Given, Name] :
       {std::pair{!O.ScriptPath.empty(), "--script"}, std::pair{!O.TracePath.empty(), "--trace"},
        std::pair{!O.PngDirectory.empty(), "--png"},
        std::pair{!O.ScreenshotPath.empty(), "--screenshot"},
        std::pair{!O.ExportDirectory.empty(), "--export-maps"}})
    if (Given) return Fail(std::string(Name) + " is not available in the browser");

  const MachineOptions Machine = MachineOptionsOf(O);
  WebOptions Web;
  Web.Trace = O.Backend == BackendKind::Headless;
  Web.Smooth = O.Smooth;

  WebMachine Page(Machine, Web);
  if (!O.Enhanced) return Fly(Page);
  // The threaded page draws on its workers, as many as it started with at
  // most (FLYOVER_WEB_MOST_THREADS); the one-thread page on its own thread.
  const int Threads =
      std::min(O.Threads.value_or(DefaultRenderThreads()), FLYOVER_WEB_MOST_THREADS);
  EnhancedPictures Enhanced(Page, Threads, O.EnhancedWidth, O.EnhancedHeight);
  Page.ShowPicturesOf(Enhanced);
  return FlyEnhanced(Page, Enhanced);
}
