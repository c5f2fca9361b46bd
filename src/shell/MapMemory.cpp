/*
 * Turns each memory request into a usable block or the end of the process, so callers use the
 * result unchecked.
 */
#include "shell/MapMemory.h"

MemoryBlock AllocateBlock(Program& P, U16 Size, CodeLocation Where) {
  MemoryBlock Block;
  if (!P.Machine.RequestMemory(Size, Block)) RunTimeError(P, MemoryExhausted, Where);
  return Block;
}

namespace {

// Two blocks lie 32 KB apart exactly when their segments differ by 800h;
// offsets are not compared.
void RequireAdjacent(Program& P, const MemoryBlock& First, const MemoryBlock& Second) {
  // The order counts: segments 2000h then 2800h pass, while the same two swapped give F800h and
  // are refused, since the first half must be the lower one.
  if (SubU16(Second.Segment, First.Segment) == 0x0800) return;
  static const char Message[] = "Out of memory.\r\n";
  ReportFailure(P, Message, sizeof Message - 1);
  P.Machine.ExitProcess(NotAdjacentExitCode);
}

}  // namespace

void AllocateMaps(Program& P) {
  MapMemory& M = P.Memory;
  M.HeightBlockA = AllocateBlock(P, MapHalfBytes, Location::HeightBlockA);
  M.HeightBlockB = AllocateBlock(P, MapHalfBytes, Location::HeightBlockB);
  RequireAdjacent(P, M.HeightBlockA, M.HeightBlockB);
  M.ColourBlockA = AllocateBlock(P, MapHalfBytes, Location::ColourBlockA);
  M.ColourBlockB = AllocateBlock(P, MapHalfBytes, Location::ColourBlockB);
  RequireAdjacent(P, M.ColourBlockA, M.ColourBlockB);
}
