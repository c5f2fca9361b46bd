#pragma once

#include <cstddef>

#include "base/Arithmetic.h"

// CRC-32 as zlib and PNG compute it.
U32 Crc32(const U8* Bytes, std::size_t Length);
