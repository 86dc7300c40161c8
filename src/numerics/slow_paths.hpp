// The slow paths of the correctly rounded functions: the same quantities in
// fixed point of any length, without tables, for the arguments whose fast
// approximation lies too close to a midpoint between two extended values.
#pragma once

#include <cstddef>
#include <optional>

#include "numerics/extended_parts.hpp"

namespace lkrva::numerics::detail {

/// sin x or cos x of a finite x with |x| ≥ 2^-32, evaluated with about
/// 64 · words bits, correctly rounded when that precision decides the
/// rounding; nothing otherwise. `force` rounds without the test (the last
/// resort of the caller's loop).
std::optional<long double> SlowSin(const ExtendedParts& x, std::size_t words, bool force = false);
std::optional<long double> SlowCos(const ExtendedParts& x, std::size_t words, bool force = false);

/// atan q of a finite q with |q| ≥ 2^-32, the same way.
std::optional<long double> SlowArcTan(const ExtendedParts& q, std::size_t words,
                                      bool force = false);

}  // namespace lkrva::numerics::detail
