// The entry point of the web build. The page turns its query into the
// program's options (web/page.js): ?fps=N and the like, and ?trace=N for a
// traced run of N frames.
#include <string>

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
  // The page has no files: what reads or writes them stays with the native
  // program, as the table of options says.
  if (!ParseCommandLine(Count, Arguments, O, Error, PageBackend)) return Fail(Error);
  if (O.Help || O.Version) {
    Write(O.Help ? HelpText() : VersionText(), false);
    PageFinished(0);
    return 0;
  }

  const MachineOptions Machine = MachineOptionsOf(O);
  WebOptions Web;
  Web.Trace = O.Backend == BackendKind::Headless;
  Web.Smooth = O.Smooth;

  WebMachine Page(Machine, Web);
  if (!O.Enhanced) return Fly(Page);
  // The page has no threads: the enhanced picture is drawn on one.
  EnhancedPictures Enhanced(Page, 1, O.EnhancedWidth, O.EnhancedHeight);
  Page.ShowPicturesOf(Enhanced);
  return FlyEnhanced(Page, Enhanced);
}
