/*
 * Passes the bytes to zlib's crc32, starting from zero.
 */
#include "host/capture/Crc.h"

#include <zlib.h>

U32 Crc32(const U8* Bytes, std::size_t Length) {
  return static_cast<U32>(crc32(0L, Bytes, static_cast<uInt>(Length)));
}
