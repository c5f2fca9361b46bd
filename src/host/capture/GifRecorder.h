// Records presented frames into an animated GIF. Frames are queued and
// encoded on a thread of the recorder's own (RecordingQueue); a full queue
// holds up the frame loop. A recording that stalls (nothing takes what is
// written) is given up as OutputThread says.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/capture/RecordingQueue.h"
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
  // is scaled to it. While the queue is full, Waiting (when given) is
  // called every few milliseconds; it may end the run by throwing, and the
  // recording is then given up if it stands still.
  void AddFrame(int Width, int Height, const U8* Pixels, const PaletteTable& Palette,
                double Seconds, const std::function<void()>& Waiting = nullptr);

  // Encodes what is queued and closes the file. Returns an empty string, or
  // what went wrong.
  std::string Close();

  const std::string& Path() const;

 private:
  struct Frame;
  struct Encoder;

  explicit GifRecorder(std::unique_ptr<Encoder> Output);

  std::unique_ptr<Encoder> Output;
  RecordingQueue<Frame> Frames;
};
