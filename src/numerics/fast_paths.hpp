// The fast evaluations behind the correctly rounded functions: 128-bit
// fixed-point arithmetic with tables, each giving an approximation with a
// proven error bound (see the notes in fast_paths.cpp), or nothing when the
// argument needs the slow path from the start.
#pragma once

#include <optional>

#include "numerics/extended_parts.hpp"
#include "numerics/rounding.hpp"
#include "numerics/uint128.hpp"

namespace lkrva::numerics::detail {

/// sin x and cos x of a finite x with |x| ≥ 2^-32, those asked for (`need`,
/// a combination of kNeedSin and kNeedCos), correctly rounded: true when
/// the fast evaluation decided every rounding asked for.
inline constexpr unsigned kNeedSin = 1, kNeedCos = 2;
bool FastSinCos(const ExtendedParts& x, unsigned need, long double& sin_x, long double& cos_x);

/// 1/D for D = dfix · 2^-127 in [1, 2], as a fraction (1 taken as 1 − 2^-128).
/// Seeded from a double division (good to 2^-23 whatever the floating-point
/// environment), then three Newton steps y ← y + y(1 − D·y): 2^-46, 2^-92,
/// and the truncation floor of about 6 units.
U128 Reciprocal(U128 dfix);

/// atan q of a finite q with |q| ≥ 2^-32.
std::optional<Approximation> FastArcTan(const ExtendedParts& q);

}  // namespace lkrva::numerics::detail
