// Records presented frames into an animated GIF. Frames are queued and
// encoded on a thread of the recorder's own, so that encoding never holds up
// a paced frame loop; a full queue holds up an unpaced one.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/DefaultPalette.h"

class GifRecorder {
 public:
  // Starts the encoder; the file is created with the first frame, so that a
  // run that shows none leaves none. Nothing, with Error saying why, when
  // the encoder's thread cannot start.
  static std::unique_ptr<GifRecorder> Open(const std::string& Path, std::string& Error);
  ~GifRecorder();

  // A frame of Width x Height palette indices shown from Seconds on
  // (counted from any fixed start); it lasts until the next frame is shown.
  // The recording has the size of its first frame: a frame of another size
  // is scaled to it.
  void AddFrame(int Width, int Height, const U8* Pixels, const PaletteTable& Palette,
                double Seconds);

  // Encodes what is queued and closes the file. Returns an empty string, or
  // what went wrong.
  std::string Close();

  const std::string& Path() const;

 private:
  struct Frame;
  struct Encoder;

  explicit GifRecorder(std::unique_ptr<Encoder> Output);
  void Encode();

  std::unique_ptr<Encoder> Output;
  // 64 frames at most wait for the encoder, and no more than 128 MiB of
  // them (a frame larger than that waits alone).
  static constexpr std::size_t MostQueued = 64;
  static constexpr std::size_t MostQueuedBytes = std::size_t{128} << 20;
  std::size_t QueuedBytes = 0;
  std::mutex Lock;
  std::condition_variable Ready;
  std::condition_variable Room;
  std::deque<std::unique_ptr<Frame>> Queue;
  bool Closing = false;
  bool Closed = false;
  std::thread Worker;
};
