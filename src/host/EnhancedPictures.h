// The enhanced picture as the picture a backend shows and captures: each
// presented frame drawn again by the enhanced renderer, from the scene the
// frame was drawn with and the program's world, at a fixed size or at the
// size the host shows it at. The exact frame loop runs underneath as
// always; only what is shown changes.
#pragma once

#include <memory>
#include <optional>

#include "enhanced/EnhancedRenderer.h"
#include "enhanced/SceneBlend.h"
#include "host/common/Pacer.h"
#include "host/common/ThreadsAsNeeded.h"
#include "platform/BasicMachine.h"

class EnhancedPictures : public PictureSource, public FrameObserver {
 public:
  // Pictures of Width x Height, or, when Width is 0, of the size the host
  // shows them at; drawn on Threads threads. Machine gives the palette.
  EnhancedPictures(const BasicMachine& Machine, int Threads, int Width, int Height);

  // Starts the renderer's threads and makes room for a picture of the fixed
  // size, so that a machine short of either (std::system_error,
  // std::bad_alloc) is found before the run.
  void Prepare();

  // Pictures a person watches: each drawing is timed, and drawn on as
  // few of the threads as keep it quick (ThreadsAsNeeded).
  void ThreadsAsDrawsNeed() { Needed.emplace(Threads); }

  // The program whose world and tables the pictures are drawn over.
  void Attach(const Program& P) { Flown = &P; }
  // Frame was just presented: its picture is drawn when it is first asked for.
  void Presented(const PresentedFrame& Frame) override;

  Picture Current() override;
  void ShownAt(int Width, int Height) override;
  void ShownBetween(U32 Weight) override;
  bool DrawInto(const PictureTarget& Target) override;

 private:
  // Whether the picture last drawn is the one to show at W x H.
  bool Drawn(int W, int H) const;
  // Draws it into Into at W x H, which holds the picture drawn before.
  void Draw(int W, int H, PictureView Into);
  // Whether Target is the one last drawn into and still holds its picture.
  bool Holds(const PictureTarget& Target) const;

  const BasicMachine& Machine;
  int Threads;
  bool FollowsHost;
  int Width, Height;
  const Program* Flown = nullptr;
  SceneState Scene;
  SceneState Before;    // the scene of the frame presented before, for pictures between
  U32 SceneNumber = 0;  // 0 before the first frame
  U32 Weight = BlendOne;
  // Drawn when asked for, so that no picture is drawn while the exact one
  // is shown.
  std::unique_ptr<EnhancedRenderer> Renderer;
  EnhancedFrame Frame;
  std::optional<ThreadsAsNeeded> Needed;
  MonotonicClock Clock;
  U32 DrawnNumber = 0;
  U32 DrawnWeight = BlendOne;
  // Where the picture last drawn lies: in Frame's pixels, in the target
  // lent for it, or in both once Current has read it out of the target.
  bool InFrame = true;
  bool InTarget = false;
  PictureTarget Lent;
};

// The program flown on Machine over World with Enhanced watching its frames, so that
// Machine can show the pictures of Enhanced (at first, or once a window key
// switches to them, as the entry point chose).
int FlyEnhanced(BasicMachine& Machine, EnhancedPictures& Enhanced, const WorldChoice& World = {});
