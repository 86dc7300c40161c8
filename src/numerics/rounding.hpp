// The last step of every correctly rounded function: an approximation with a
// known error bound is rounded to the nearest extended value only when the
// bound proves which one that is (Ziv's rounding test).
#pragma once

#include <cstdint>

#include "numerics/extended_parts.hpp"
#include "numerics/uint128.hpp"

namespace lkrva::numerics {

/// (−1)^negative · mant · 2^(exp2 − 127), mant normalised (top bit set), and
/// the exact value lies strictly within `error` units of mant's last bit.
struct Approximation {
  bool negative;
  int exp2;
  U128 mant;
  std::uint64_t error;
};

/// The approximation of a fixed-point value F · 2^(offset − 128) whose error
/// is below `error` units of F. F must not be zero.
inline Approximation FromFixed(bool negative, U128 fixed, int offset, std::uint64_t error) {
  const unsigned lz = LeadingZeros(fixed);
  const unsigned error_bits = 64 - static_cast<unsigned>(__builtin_clzll(error | 1));
  // An error that no longer fits in 64 bits after the shift fails the test.
  const std::uint64_t scaled = lz + error_bits >= 63 ? ~std::uint64_t{0} >> 1 : error << lz;
  return {negative, offset - 1 - static_cast<int>(lz), ShiftLeft(fixed, lz), scaled};
}

/// Rounds to nearest when the error bound decides the rounding: true, and
/// `out` set; false when the exact value might lie on the other side of a
/// midpoint between two extended values (or on it), and a more precise
/// evaluation must decide.
inline bool RoundToExtended(const Approximation& a, long double& out) {
  constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
  const std::uint64_t low = a.mant.lo;
  const std::uint64_t distance = low >= kHalf ? low - kHalf : kHalf - low;
  if (distance <= a.error) return false;
  std::uint64_t mantissa = a.mant.hi;
  int exponent = a.exp2;
  if (low > kHalf && ++mantissa == 0) {
    mantissa = kHalf;
    ++exponent;
  }
  out = Compose(a.negative, exponent, mantissa);
  return true;
}

}  // namespace lkrva::numerics
