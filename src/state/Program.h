// The program-wide state, one plain struct per owner, each member named as
// the program names it. A Program holds them all; a test makes a fresh one.
#pragma once

#include <array>

#include "base/Arithmetic.h"
#include "platform/Platform.h"

constexpr int MapSide = 256;
constexpr int MapBytes = MapSide * MapSide;
constexpr U16 MapHalfBytes = 32768;
constexpr int TrigEntries = 2048;  // AngleUnits per full turn
constexpr int SkyRows = 100;
constexpr int ShadowReach = 3;  // the shadow patch spans -3..3 cells
constexpr int BallReach = 15;   // the sprite spans -15..15 pixels
constexpr int ShadowSlots = 10;

// The four map halves, set once by AllocateMaps.
struct MapMemory {
  MemoryBlock HeightBlockA;
  MemoryBlock HeightBlockB;
  MemoryBlock ColourBlockA;
  MemoryBlock ColourBlockB;
};

// The landscape and its generator.
struct WorldMaps {
  U8* HeightMap = nullptr;
  U8* ColourMap = nullptr;
  U32 RandomSeed = 0;
};

// Which landscape start-up makes: the one the generator grows from Seed,
// or maps of the user's own (MapBytes bytes each, already fitted to the
// map), written into the map memory in place of the builders' work.
struct WorldChoice {
  U32 Seed = 0;  // 0: the original world
  const U8* Heights = nullptr;
  const U8* Colours = nullptr;  // none: shaded from the heights, as generated ones are
};

// Tables built once at start-up and read-only afterwards.
struct TableSet {
  std::array<I32, TrigEntries> CosTable{};
  std::array<I32, TrigEntries> SinTable{};
  std::array<I32, SkyRows> SkyDistance{};
  // [i + 3][j + 3] for i, j = -3..3
  std::array<std::array<I16, 7>, 7> ShadeDisc{};
  // [i + 15][j + 15] for i, j = -15..15; -1 is transparent
  std::array<std::array<I16, 31>, 31> BallSprite{};
};

// Position, heading and motion of the camera.
struct FlightState {
  I32 PosX = 0;     // Fixed16
  I32 PosY = 0;     // Fixed16
  I16 Heading = 0;  // AngleUnits, never reduced
  I16 TurnRate = 0;
  I32 Speed = 0;  // tenths of a map unit per frame
};

// What the keyboard and the mouse last delivered.
struct ControlState {
  I16 LastKey = 0;
  U16 MousePresent = 0;
  I16 MouseDX = 0;
  I16 MouseDY = 0;
};

// The presented window and the detail level.
struct ViewState {
  U8* FrameBuffer = nullptr;
  I16 HalfWidth = 0;
  I16 PreviousHalfWidth = -1;  // an initialised variable: no start-up step sets it
  bool LowDetail = false;
};

// The renderer's state that lives across the layers of a frame, or across
// frames.
struct RenderState {
  I16 CameraAltitude = 0;
  I16 BallAltitude = 0;
  U16 BallPhase = 0;
  I32 BallX = 0;  // Fixed16
  I32 BallY = 0;  // Fixed16
  std::array<I16, ScreenWidth> ColumnTop{};
  std::array<U16, ScreenWidth> ColumnColour{};
  // [slot - 1][i + 3][j + 3]; i is the column offset, j the row offset
  std::array<std::array<std::array<U8, 7>, 7>, ShadowSlots> ShadowSave{};
};

struct Program {
  explicit Program(Platform& Host, const WorldChoice& Chosen = {})
      : Machine(Host), Choice(Chosen) {}

  Platform& Machine;
  WorldChoice Choice;
  MapMemory Memory;
  WorldMaps World;
  TableSet Tables;
  FlightState Flight;
  ControlState Controls;
  ViewState View;
  RenderState Render;
  U32 FrameNumber = 0;
};
