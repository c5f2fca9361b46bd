#include "host/OutputFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "host/common/PathParts.h"

namespace {

// Where a path of the command line leads.
struct Place {
  std::string Option;  // "--trace"
  std::string Path;    // as given
  bool Exists = false;
  // A device: what goes to /dev/null or a terminal mixes with no file.
  bool Device = false;
  // These two tell files apart only when Exists is set; hard links to one file share both.
  dev_t DeviceId = 0;
  ino_t Inode = 0;
  // The resolved folder and the name in it: of the file itself, or of the
  // file that creating the path would make.
  std::string Folder{};
  std::string Name{};
};

// Works only for a path that exists. On failure errno is left as realpath set it, and LocateOutput
// builds its message from it.
std::optional<std::string> Resolved(const std::string& Path) {
  char Buffer[PATH_MAX];
  if (!realpath(Path.c_str(), Buffer)) return std::nullopt;
  return std::string(Buffer);
}

void Identify(Place& P, const struct stat& Info) {
  P.Exists = true;
  P.Device = S_ISCHR(Info.st_mode) || S_ISBLK(Info.st_mode);
  P.DeviceId = Info.st_dev;
  P.Inode = Info.st_ino;
}

// The file that creating Path makes: Path itself, or where the chain of
// dangling symbolic links it starts ends.
bool Destination(const std::string& Path, std::string& Final, std::string& Error) {
  Final = Path;
  for (int Links = 0;; ++Links) {
    struct stat Info {};
    // A failing lstat also ends the chain, whatever the reason: the caller's attempt to create the
    // file then names the error.
    if (lstat(Final.c_str(), &Info) != 0 || !S_ISLNK(Info.st_mode)) return true;
    // Links that lead in a circle would never end, so after 40 of them the next is refused with
    // the system's own message for it.
    if (Links == 40) {
      Error = Path + ": " + std::strerror(ELOOP);
      return false;
    }
    char Target[PATH_MAX];
    const ssize_t Length = readlink(Final.c_str(), Target, sizeof Target - 1);
    if (Length < 0) {
      Error = Path + ": " + std::strerror(errno);
      return false;
    }
    // readlink does not end the text with a zero, so its length has to be passed on.
    const std::string Link(Target, static_cast<std::size_t>(Length));
    // A relative target counts from the folder of the link, not from the current one: "out/a"
    // linking to "b" leads to "out/b".
    Final = Link.front() == '/' ? Link : FolderOf(Final) + "/" + Link;
  }
}

// An output file: it exists and can be written, or it can be created (tried
// for real, then removed: permission bits say nothing of read-only mounts,
// nor of what root may not write).
bool LocateOutput(const std::string& Option, const std::string& Path, Place& P,
                  std::string& Error) {
  P.Option = Option;
  P.Path = Path;
  // Checked on the text alone, before stat, and it keeps back() away from an empty path.
  if (Path.empty() || Path.back() == '/') {
    Error = Path + ": names a directory, not a file";
    return false;
  }
  struct stat Info {};
  // stat follows links, so a dangling link reports ENOENT and goes on to the part that creates the
  // file.
  if (stat(Path.c_str(), &Info) == 0) {
    if (S_ISDIR(Info.st_mode)) {
      Error = Path + ": is a directory";
      return false;
    }
    Identify(P, Info);
    // A FIFO is left alone: opening it would wait for, or end, its reader.
    if (S_ISREG(Info.st_mode)) {
      // Opened without O_TRUNC, so the trial leaves the old contents in place.
      const int Probe = open(Path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
      if (Probe < 0) {
        Error = Path + ": " + std::strerror(errno);
        return false;
      }
      close(Probe);
    }
    const std::string Full = Resolved(Path).value_or(Path);
    P.Folder = FolderOf(Full);
    P.Name = NameOf(Full);
    return true;
  }
  // ENOENT may mean a missing file or a missing folder; which of them it is shows when the folder
  // is resolved below.
  if (errno != ENOENT) {
    Error = Path + ": " + std::strerror(errno);
    return false;
  }
  std::string Final;
  if (!Destination(Path, Final, Error)) return false;
  const std::string Folder = FolderOf(Final);
  const std::optional<std::string> Where = Resolved(Folder);
  if (!Where) {
    Error = errno == ENOENT ? Path + ": no folder " + Folder + " to write it in"
                            : Path + ": " + Folder + ": " + std::strerror(errno);
    return false;
  }
  // With O_EXCL the open succeeds only if it made the file itself, so the unlink below cannot
  // remove one that somebody else created in the meantime. O_EXCL also refuses a link as the last
  // part of the path, which is why Destination followed the links first.
  const int Probe = open(Final.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
  if (Probe < 0) {
    Error = Path + ": " + std::strerror(errno);
    return false;
  }
  close(Probe);
  unlink(Final.c_str());
  // Exists stays false, since the trial file is gone again: SameFile compares this place by folder
  // and name.
  P.Folder = *Where;
  P.Name = NameOf(Final);
  return true;
}

// A folder that files will be created in.
bool LocateFolder(const std::string& Path, std::string& Resolved, std::string& Error) {
  struct stat Info {};
  const bool Found = stat(Path.c_str(), &Info) == 0;
  if (!Found && errno != ENOENT && errno != ENOTDIR) {
    Error = Path + ": " + std::strerror(errno);
    return false;
  }
  if (!Found || !S_ISDIR(Info.st_mode)) {
    Error = Path + (Found ? ": not a directory" : ": no such directory");
    return false;
  }
  // The parameter hides the function of the same name, hence the "::".
  Resolved = ::Resolved(Path).value_or(Path);
  return true;
}

bool SameFile(const Place& A, const Place& B) {
  if (A.Device || B.Device) return false;
  // Device and inode see through hard and symbolic links. They need both files to exist; otherwise
  // the resolved paths decide.
  if (A.Exists && B.Exists) return A.DeviceId == B.DeviceId && A.Inode == B.Inode;
  return A.Folder == B.Folder && A.Name == B.Name;
}

// A name that --png gives some frame: "frame-" and the frame number (from
// 1) in at least six digits.
bool IsFrameName(const std::string& Name) {
  constexpr std::string_view Head = "frame-", Tail = ".png";
  // The length comes first, so that the subtraction for the tail cannot wrap. The shortest name
  // has 6 + 6 + 4 = 16 characters.
  if (Name.size() < Head.size() + 6 + Tail.size() || Name.compare(0, Head.size(), Head) != 0 ||
      Name.compare(Name.size() - Tail.size(), Tail.size(), Tail) != 0)
    return false;
  const std::string Digits = Name.substr(Head.size(), Name.size() - Head.size() - Tail.size());
  if (Digits.find_first_not_of("0123456789") != std::string::npos) return false;
  // Padding goes no further than six digits: "000012" is a frame, "0000012" is not.
  if (Digits.size() > 6 && Digits.front() == '0') return false;
  // At most ten digits cannot overflow strtoull. Subtracting 1 turns 0 into the largest value, so
  // one comparison admits just 1 to 4294967295.
  return Digits.size() <= 10 && std::strtoull(Digits.c_str(), nullptr, 10) - 1 < 0xFFFFFFFFull;
}

// The frame files already in Folder, which a link may make another output.
std::vector<Place> FramesIn(const std::string& Folder) {
  std::vector<Place> Frames;
  DIR* Listing = opendir(Folder.c_str());
  // A folder that cannot be listed counts as empty; CheckOutputFiles still tests outputs and
  // script by name.
  if (!Listing) return Frames;
  while (const dirent* Entry = readdir(Listing)) {
    struct stat Info {};
    if (!IsFrameName(Entry->d_name)) continue;
    const std::string Path = Folder + "/" + Entry->d_name;
    if (stat(Path.c_str(), &Info) != 0) continue;
    Place Frame;
    // Folder and Name stay empty, so a frame listed here matches another place only by device and
    // inode.
    Frame.Path = Path;
    Identify(Frame, Info);
    Frames.push_back(Frame);
  }
  closedir(Listing);
  return Frames;
}

}  // namespace

std::string CheckOutputFiles(const CommandLineOptions& Options) {
  std::string Error;
  std::vector<Place> Outputs;
  if (Options.TracePath == "-") {
    struct stat Info {};
    Place Out{.Option = "--trace", .Path = "-"};
    if (fstat(STDOUT_FILENO, &Info) == 0) Identify(Out, Info);
    Out.Device = Out.Device || !Out.Exists;
    Outputs.push_back(Out);
  }
  for (auto [Option, Path] :
       {std::pair{"--trace", &Options.TracePath}, std::pair{"--record", &Options.RecordPath},
        std::pair{"--screenshot", &Options.ScreenshotPath}}) {
    if (Path->empty() || *Path == "-") continue;
    Place P;
    if (!LocateOutput(Option, *Path, P, Error)) return Error;
    Outputs.push_back(P);
  }

  std::string PngFolder;
  std::vector<Place> Frames;
  if (!Options.PngDirectory.empty()) {
    Place First;
    if (!LocateFolder(Options.PngDirectory, PngFolder, Error) ||
        !LocateOutput("--png", Options.PngDirectory + "/frame-000001.png", First, Error))
      return Error;
    Frames = FramesIn(Options.PngDirectory);
  }
  // The maps: two files of fixed names in a folder that must exist.
  if (!Options.ExportDirectory.empty()) {
    std::string Folder;
    if (!LocateFolder(Options.ExportDirectory, Folder, Error)) return Error;
    for (const char* Name : {"/height.png", "/colour.png"}) {
      Place Map;
      if (!LocateOutput("--export-maps", Options.ExportDirectory + Name, Map, Error)) return Error;
    }
  }
  if (!Options.ScreenshotDirectory.empty()) {
    std::string Folder;
    if (!LocateFolder(Options.ScreenshotDirectory, Folder, Error)) return Error;
    std::string Probe = Folder + "/.flyover-XXXXXX";
    const int File = mkostemp(Probe.data(), O_CLOEXEC);
    if (File < 0) return Options.ScreenshotDirectory + ": " + std::strerror(errno);
    close(File);
    unlink(Probe.c_str());
  }

  auto Named = [](const Place& P) { return P.Option + " " + P.Path; };
  for (std::size_t A = 0; A < Outputs.size(); ++A) {
    for (std::size_t B = A + 1; B < Outputs.size(); ++B)
      if (SameFile(Outputs[A], Outputs[B]))
        return Named(Outputs[A]) + " and " + Named(Outputs[B]) + " are the same file";
    const Place& P = Outputs[A];
    if (P.Device) continue;
    bool Frame = P.Folder == PngFolder && IsFrameName(P.Name);
    for (const Place& F : Frames) Frame = Frame || SameFile(P, F);
    if (!PngFolder.empty() && Frame)
      return Named(P) + " is one of the frames of --png " + Options.PngDirectory;
  }
  if (!Options.ScriptPath.empty()) {
    struct stat Info {};
    Place Script{.Option = "--script", .Path = Options.ScriptPath};
    if (stat(Options.ScriptPath.c_str(), &Info) == 0) Identify(Script, Info);
    if (Script.Exists && !Script.Device) {
      for (const Place& P : Outputs)
        if (SameFile(P, Script)) return Named(P) + " is the flight script " + Options.ScriptPath;
      for (const Place& F : Frames)
        if (SameFile(F, Script))
          return "--png " + Options.PngDirectory + " would write over the flight script " +
                 Options.ScriptPath;
      const std::string Full = Resolved(Options.ScriptPath).value_or(Options.ScriptPath);
      if (FolderOf(Full) == PngFolder && IsFrameName(NameOf(Full)))
        return "--png " + Options.PngDirectory + " would write over the flight script " +
               Options.ScriptPath;
    }
  }
  return {};
}
