// Records pictures into a film through FFmpeg's libraries: H.264 in MP4,
// VP9 in WebM, or FFV1 in Matroska, which decodes back to the very RGB of
// the pictures. Pictures are queued and converted and encoded on a thread
// of the recorder's own (RecordingQueue), as the GIF recorder does; a full
// queue holds up the frame loop. A film that stalls (nothing takes what is
// written) is given up as OutputThread says.
// Open, AddFrame and Close are all a recording needs: a key may start and
// stop one at any time.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/capture/RecordingKind.h"
#include "host/capture/RecordingQueue.h"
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
  // last one's is left out. While the queue is full, Waiting (when given)
  // is called every few milliseconds, as the GIF recorder does.
  void AddFrame(const Picture& Shown, I64 Index, const std::function<void()>& Waiting = nullptr);

  // Encodes what is queued, writes the film's index and closes the file.
  // Returns an empty string, or what went wrong.
  std::string Close();

  const std::string& Path() const;
  int Rate() const;

 private:
  struct Frame;
  struct Encoder;

  explicit FilmRecorder(std::unique_ptr<Encoder> Output);

  std::unique_ptr<Encoder> Output;
  I64 LastIndex = -1;
  RecordingQueue<Frame> Frames;
};
