/*
 * Grants blocks by advancing Top, giving each both a segment:offset and a host pointer.
 */
#include "platform/ConventionalMemory.h"

ConventionalMemory::ConventionalMemory(U32 Size) : Area((Size + 63u) / 64u), AreaSize(Size) {}

bool ConventionalMemory::Request(U16 Size, MemoryBlock& Block) {
  U32 Rounded = (static_cast<U32>(Size) + 7u) & ~7u;
  // Top never exceeds AreaSize, so the subtraction cannot wrap; a refusal changes nothing.
  if (Rounded > AreaSize - Top) return false;
  U32 Linear = static_cast<U32>(BaseSegment) * 16u + Top;
  Block.Segment = static_cast<U16>(Linear >> 4);
  Block.Offset = static_cast<U16>(Linear & 15u);
  Block.Bytes = reinterpret_cast<U8*>(Area.data()) + Top;
  Top += Rounded;
  return true;
}
