// The checksum of the trace lines: CRC-32, from zlib natively and from a table of our own in
// the web build (WebCrc.cpp).
#pragma once

#include <cstddef>

#include "base/Arithmetic.h"

// CRC-32 as zlib and PNG compute it.
U32 Crc32(const U8* Bytes, std::size_t Length);
