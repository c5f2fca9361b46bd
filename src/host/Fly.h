// The program run on a backend, from start-up to the exit code of the
// process: what both entry points and the tests of whole runs call.
#pragma once

#include <functional>
#include <memory>

#include "host/CommandLine.h"
#include "host/EnhancedPictures.h"
#include "platform/BasicMachine.h"
#include "state/Program.h"

// Runs the program on Machine over World; the backend then writes what it still has
// to write (which may turn a clean end into a failed output's exit code).
int Fly(BasicMachine& Machine, const WorldChoice& World = {});

// A backend opened from the options: its machine, the enhanced picture it
// shows (none when it shows only the exact one), its outputs, and what it
// does once the flight is over.
struct OpenedBackend {
  std::unique_ptr<BasicMachine> Machine;
  // Declared after the machine: gone before the machine it draws for.
  std::unique_ptr<EnhancedPictures> Enhanced;
  // What becomes of the frames besides the screen (a CaptureSink), hung on
  // the machine as a frame observer; none for a backend that captures
  // nothing.
  std::unique_ptr<FrameObserver> Outputs;
  std::function<void()> Landed;
};

// Flies Backend over World as Options ask (by autopilot or not), then lets
// it land; returns the exit code of the process.
int Fly(OpenedBackend& Backend, const CommandLineOptions& Options, const WorldChoice& World = {});
