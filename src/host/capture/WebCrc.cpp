// CRC-32 for the web build, which has no zlib: the same reflected
// polynomial and the same start and final inversion, so that its traces
// carry the values the native builds print.
#include <array>

#include "host/capture/Crc.h"

namespace {

constexpr std::array<U32, 256> MakeTable() {
  std::array<U32, 256> Table{};
  for (U32 Entry = 0; Entry < 256; ++Entry) {
    U32 Value = Entry;
    for (int Bit = 0; Bit < 8; ++Bit) Value = (Value & 1) ? 0xEDB88320u ^ (Value >> 1) : Value >> 1;
    Table[Entry] = Value;
  }
  return Table;
}

constexpr std::array<U32, 256> Table = MakeTable();

}  // namespace

U32 Crc32(const U8* Bytes, std::size_t Length) {
  U32 Value = 0xFFFFFFFFu;
  for (std::size_t K = 0; K < Length; ++K) Value = Table[(Value ^ Bytes[K]) & 0xFF] ^ (Value >> 8);
  return ~Value;
}
