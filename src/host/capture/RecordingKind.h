// What --record makes of its file, told by the file's extension (in any
// case): the animated GIF, or a film in one of three containers. A name
// without an extension (a device such as /dev/stdout, a pipe) is a GIF,
// as recordings always were, and so is one of another kind's (Unknown,
// which the command line warns about).
#pragma once

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

enum class RecordingKind { Gif, Mp4, WebM, Mkv, Unknown };

inline RecordingKind RecordingKindOf(std::string_view Path) {
  const std::size_t Dot = Path.rfind('.');
  if (Dot == std::string_view::npos || Path.find('/', Dot) != std::string_view::npos)
    return RecordingKind::Gif;
  std::string Extension(Path.substr(Dot + 1));
  std::transform(Extension.begin(), Extension.end(), Extension.begin(),
                 [](unsigned char C) { return static_cast<char>(std::tolower(C)); });
  if (Extension == "gif") return RecordingKind::Gif;
  if (Extension == "mp4") return RecordingKind::Mp4;
  if (Extension == "webm") return RecordingKind::WebM;
  if (Extension == "mkv") return RecordingKind::Mkv;
  return RecordingKind::Unknown;
}

inline bool IsFilm(RecordingKind Kind) {
  return Kind != RecordingKind::Gif && Kind != RecordingKind::Unknown;
}

// A film's constant rate factor (lower is finer): its default for Kind,
// and the largest Kind takes. Matroska's films are lossless and take none.
inline int DefaultFilmQuality(RecordingKind Kind) { return Kind == RecordingKind::WebM ? 32 : 17; }
inline int MostFilmQuality(RecordingKind Kind) { return Kind == RecordingKind::WebM ? 63 : 51; }
