// Fixed widths and the wrapping steps of the old 16/32-bit machine.
//
// Every quantity of the program has a width and a signedness. C++ promotes
// narrow operands to int and leaves signed overflow undefined, so each step
// that may wrap goes through one of these helpers, which compute in unsigned
// arithmetic and narrow at the end (well defined modulo 2^N since C++20).
#pragma once

#include <cstdint>

using I8 = std::int8_t;
using U8 = std::uint8_t;
using I16 = std::int16_t;
using U16 = std::uint16_t;
using I32 = std::int32_t;
using U32 = std::uint32_t;
using I64 = std::int64_t;
using U64 = std::uint64_t;

// 16-bit steps. Operands are promoted to int, which cannot overflow for
// 16-bit inputs, and the result is narrowed modulo 2^16.
constexpr I16 Add16(I32 A, I32 B) { return static_cast<I16>(A + B); }
constexpr I16 Sub16(I32 A, I32 B) { return static_cast<I16>(A - B); }
constexpr U16 AddU16(U32 A, U32 B) { return static_cast<U16>(A + B); }
constexpr U16 SubU16(U32 A, U32 B) { return static_cast<U16>(A - B); }

// 32-bit steps, wrapping modulo 2^32: a product keeps its low 32 bits.
constexpr I32 Add32(I32 A, I32 B) {
  return static_cast<I32>(static_cast<U32>(A) + static_cast<U32>(B));
}
constexpr I32 Sub32(I32 A, I32 B) {
  return static_cast<I32>(static_cast<U32>(A) - static_cast<U32>(B));
}
constexpr I32 Mul32(I32 A, I32 B) {
  return static_cast<I32>(static_cast<U32>(A) * static_cast<U32>(B));
}

// The 16-bit quotient of a 32-bit signed division truncating toward zero.
// The old divide instruction kept only the low word; callers stay within
// range, and out of range the quotient wraps instead of trapping.
constexpr I16 Div32To16(I32 Dividend, I32 Divisor) { return static_cast<I16>(Dividend / Divisor); }
