// The entry point of the web build. The page turns its query into the
// program's options (web/page.js): ?fps=N and the like, and ?trace=N for a
// traced run of N frames.
#include <memory>
#include <string>
#include <utility>

#include "host/CommandLine.h"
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

  WebOptions Web;
  Web.Trace = Options.Backend == BackendKind::Headless;
  Web.Smooth = Options.Smooth;
  auto Page = std::make_unique<WebMachine>(MachineOptionsOf(Options), Web);
  OpenedBackend Opened;
  if (Options.Enhanced) {
    // The page has no threads: the enhanced picture is drawn on one.
    Opened.Enhanced =
        std::make_unique<EnhancedPictures>(*Page, 1, Options.EnhancedWidth, Options.EnhancedHeight);
    Page->Pictures().Choose(*Opened.Enhanced);
  }
  Opened.Machine = std::move(Page);
  return Fly(Opened, Options);
}
