// Records pictures into a film through FFmpeg's libraries: H.264 in MP4,
// VP9 in WebM, or FFV1 in Matroska, which decodes back to the very RGB of
// the pictures. Pictures are queued and converted and encoded on a thread
// of the recorder's own, as the GIF recorder does, so that encoding never
// holds up a paced frame loop; a full queue holds up an unpaced one.
// Open, AddFrame and Close are all a recording needs: a key may start and
// stop one at any time.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "host/capture/RecordingKind.h"
#include "platform/Picture.h"

struct FilmSettings {
  std::string Path;
  RecordingKind Kind = RecordingKind::Mp4;
  int Rate = 70;     // pictures a second, as written into the file
  int Quality = -1;  // the constant rate factor; -1: DefaultFilmQuality
  // The film's size; 0: its first picture's, rounded down to even. A
  // picture of another size is scaled to it, by whole factors pixel for
  // pixel.
  int Width = 0;
  int Height = 0;
};

// Empty when the installed libraries can record Kind; otherwise one line
// naming the encoder missing and the kinds of recording there are.
std::string FilmEncoderMissing(RecordingKind Kind);

class FilmRecorder {
 public:
  // Starts the encoder's thread; the file is created with the first
  // picture, so that a run that shows none leaves none. Nothing, with
  // Error saying why, when the thread cannot start.
  static std::unique_ptr<FilmRecorder> Open(const FilmSettings& Settings, std::string& Error);
  ~FilmRecorder();

  // Shown is picture number Index of the film, shown from Index / Rate
  // seconds on until the next one; a picture whose number is not past the
  // last one's is left out.
  void AddFrame(const Picture& Shown, I64 Index);

  // Encodes what is queued, writes the film's index and closes the file.
  // Returns an empty string, or what went wrong.
  std::string Close();

  const std::string& Path() const;
  int Rate() const;

 private:
  struct Frame;
  struct Encoder;

  explicit FilmRecorder(std::unique_ptr<Encoder> Output);
  void Encode();

  std::unique_ptr<Encoder> Output;
  // As the GIF recorder: 64 pictures at most wait for the encoder, and no
  // more than 128 MiB of them (a larger one waits alone).
  static constexpr std::size_t MostQueued = 64;
  static constexpr std::size_t MostQueuedBytes = std::size_t{128} << 20;
  std::size_t QueuedBytes = 0;
  I64 LastIndex = -1;
  std::mutex Lock;
  std::condition_variable Ready;
  std::condition_variable Room;
  std::deque<std::unique_ptr<Frame>> Queue;
  bool Closing = false;
  bool Closed = false;
  std::thread Worker;
};
