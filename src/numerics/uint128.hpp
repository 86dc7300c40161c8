// Unsigned 128-bit words for the fixed-point arithmetic of the correctly
// rounded functions, on every target the project builds: x86-64 has a
// native 128-bit integer type (add/adc, 64 × 64 → 128-bit products); i686
// builds the same operations from 64-bit halves.
//
// Notation: a U128 {hi, lo} is the integer hi·2^64 + lo. Used as a fraction
// it stands for that integer times 2^-128 ("units" below are 2^-128).
#pragma once

#include <cstdint>

namespace lkrva::numerics {

struct U128 {
  std::uint64_t hi;
  std::uint64_t lo;
};

#if defined(__SIZEOF_INT128__)
__extension__ using Wide = unsigned __int128;
inline Wide ToWide(U128 a) { return (static_cast<Wide>(a.hi) << 64) | a.lo; }
inline U128 FromWide(Wide w) {
  return {static_cast<std::uint64_t>(w >> 64), static_cast<std::uint64_t>(w)};
}
#endif

/// The full product a · b.
inline U128 Multiply64(std::uint64_t a, std::uint64_t b) {
#if defined(__SIZEOF_INT128__)
  return FromWide(static_cast<Wide>(a) * b);
#else
  const std::uint64_t a0 = a & 0xffffffffu, a1 = a >> 32;
  const std::uint64_t b0 = b & 0xffffffffu, b1 = b >> 32;
  const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const std::uint64_t middle = (p00 >> 32) + (p01 & 0xffffffffu) + (p10 & 0xffffffffu);
  return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & 0xffffffffu)};
#endif
}

inline U128 Add(U128 a, U128 b) {
#if defined(__SIZEOF_INT128__)
  return FromWide(ToWide(a) + ToWide(b));
#else
  const std::uint64_t lo = a.lo + b.lo;
  return {a.hi + b.hi + (lo < a.lo ? 1u : 0u), lo};
#endif
}

inline U128 Subtract(U128 a, U128 b) {
#if defined(__SIZEOF_INT128__)
  return FromWide(ToWide(a) - ToWide(b));
#else
  return {a.hi - b.hi - (a.lo < b.lo ? 1u : 0u), a.lo - b.lo};
#endif
}

inline bool Less(U128 a, U128 b) { return a.hi < b.hi || (a.hi == b.hi && a.lo < b.lo); }

inline bool IsZero(U128 a) { return (a.hi | a.lo) == 0; }

/// a · 2^-n, truncated (0 ≤ n < 128).
inline U128 ShiftRight(U128 a, unsigned n) {
#if defined(__SIZEOF_INT128__)
  return FromWide(ToWide(a) >> n);
#else
  if (n == 0) return a;
  if (n >= 64) return {0, a.hi >> (n - 64)};
  return {a.hi >> n, (a.lo >> n) | (a.hi << (64 - n))};
#endif
}

/// a · 2^n modulo 2^128 (0 ≤ n < 128).
inline U128 ShiftLeft(U128 a, unsigned n) {
#if defined(__SIZEOF_INT128__)
  return FromWide(ToWide(a) << n);
#else
  if (n == 0) return a;
  if (n >= 64) return {a.lo << (n - 64), 0};
  return {(a.hi << n) | (a.lo >> (64 - n)), a.lo << n};
#endif
}

/// Leading zero bits of a (128 for zero).
inline unsigned LeadingZeros(U128 a) {
  if (a.hi != 0) return static_cast<unsigned>(__builtin_clzll(a.hi));
  if (a.lo != 0) return 64 + static_cast<unsigned>(__builtin_clzll(a.lo));
  return 128;
}

/// The upper 128 bits of the 256-bit product a · b: the product of the two
/// fractions, in units. The partial product lo · lo and the low halves of
/// the cross products are dropped (with their carry), so
/// exact − 3 < result ≤ exact (units).
inline U128 MultiplyHigh(U128 a, U128 b) {
#if defined(__SIZEOF_INT128__)
  const Wide hh = static_cast<Wide>(a.hi) * b.hi;
  const Wide hl = static_cast<Wide>(a.hi) * b.lo;
  const Wide lh = static_cast<Wide>(a.lo) * b.hi;
  return FromWide(hh + (hl >> 64) + (lh >> 64));
#else
  const U128 hh = Multiply64(a.hi, b.hi);
  const U128 hl = Multiply64(a.hi, b.lo);
  const U128 lh = Multiply64(a.lo, b.hi);
  return Add(Add(hh, U128{0, hl.hi}), U128{0, lh.hi});
#endif
}

/// The upper 128 bits of a · m for a 64-bit m: a · m · 2^-64 in units.
inline U128 MultiplyHigh64(U128 a, std::uint64_t m) {
  const U128 h = Multiply64(a.hi, m);
  const U128 l = Multiply64(a.lo, m);
  return Add(h, U128{0, l.hi});
}

}  // namespace lkrva::numerics
