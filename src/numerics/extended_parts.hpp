// The fields of an x87 80-bit extended value, for functions that work on its
// bits: sign, unbiased exponent and the 64-bit significand with its explicit
// integer bit.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>

namespace lkrva::numerics {

static_assert(std::numeric_limits<long double>::digits == 64,
              "the correctly rounded functions are written for the x87 extended format");

struct ExtendedParts {
  bool negative;
  int exponent;            ///< unbiased: a normal value is mantissa · 2^(exponent − 63)
  std::uint64_t mantissa;  ///< top bit set for normal values
  bool finite;             ///< false for infinities, NaNs and unsupported encodings
};

inline constexpr int kExtendedBias = 16383;

/// Splits x. Subnormals are given normalised (their exponent below −16382);
/// an infinity has finite = false and mantissa 2^63; a NaN finite = false and
/// another mantissa. Encodings the x87 refuses (unnormals) count as NaN.
inline ExtendedParts Decompose(long double x) {
  unsigned char bytes[sizeof(long double)];
  std::memcpy(bytes, &x, sizeof bytes);
  std::uint64_t mantissa;
  std::uint16_t top;
  std::memcpy(&mantissa, bytes, 8);
  std::memcpy(&top, bytes + 8, 2);
  ExtendedParts p{(top & 0x8000) != 0, 0, mantissa, true};
  const int field = top & 0x7fff;
  if (field == 0x7fff) {
    p.finite = false;
    if (mantissa != (std::uint64_t{1} << 63)) p.mantissa = 0;  // NaN
    return p;
  }
  if (mantissa == 0) {
    p.exponent = 0;
    return p;
  }
  if (field == 0) {  // subnormal (or pseudo-denormal): normalise
    const int shift = __builtin_clzll(mantissa);
    p.mantissa = mantissa << shift;
    p.exponent = 1 - kExtendedBias - shift;
    return p;
  }
  if ((mantissa >> 63) == 0) {  // unnormal: invalid operand
    p.finite = false;
    p.mantissa = 0;
    return p;
  }
  p.exponent = field - kExtendedBias;
  return p;
}

/// The normal value (−1)^negative · mantissa · 2^(exponent − 63); the caller
/// keeps exponent within the normal range and the mantissa's top bit set.
inline long double Compose(bool negative, int exponent, std::uint64_t mantissa) {
  const std::uint16_t top =
      static_cast<std::uint16_t>((negative ? 0x8000 : 0) | (exponent + kExtendedBias));
  unsigned char bytes[sizeof(long double)] = {};
  std::memcpy(bytes, &mantissa, 8);
  std::memcpy(bytes + 8, &top, 2);
  long double x;
  std::memcpy(&x, bytes, sizeof x);
  return x;
}

inline bool IsZero(const ExtendedParts& p) { return p.finite && p.mantissa == 0; }

}  // namespace lkrva::numerics
