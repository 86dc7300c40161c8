// Extended-precision arithmetic of the trajectory formulas.
//
// Notation used throughout src/trajectory:
//   real      the 80-bit x87 extended type that carries a formula's
//             intermediate values; every stored value is a 64-bit double.
//   θ         an angle in degrees, as the survey and the station arrays hold it.
//   rad(θ)    (θ / 180) × π, divided first, then multiplied, with
//             π = 3.1415926535897932385 rounded to extended precision.
//
// The sine, cosine and arctangent of an extended value are correctly
// rounded (numerics/correctly_rounded.hpp): the extended value nearest the
// exact one, for every argument. So every value the formulas produce is a
// property of the formulas and their inputs alone, the same bits on every
// x86 processor, system and build, given the floating-point environment of
// numerics/fp_environment.hpp (64-bit precision, round to nearest), which
// every entry of the library sets for the arithmetic around them.
#pragma once

#include <limits>

#include "numerics/correctly_rounded.hpp"

namespace lkrva::trajectory {

using real = long double;
static_assert(std::numeric_limits<real>::digits >= 64,
              "the trajectory formulas need 80-bit extended precision");

inline constexpr real kPi = 3.1415926535897932385L;

/// rad(θ): degrees to radians in the system's order, (θ / 180) × π.
inline real Radians(double degrees) { return real(degrees) / 180 * kPi; }

/// Sine and cosine of an extended-precision angle in radians.
struct SinCos {
  real sin;
  real cos;
};

inline real Sin(real x) { return numerics::Sin(x); }
inline real Cos(real x) { return numerics::Cos(x); }

/// Bit for bit {Sin(x), Cos(x)}, at the cost of one argument reduction.
inline SinCos SinAndCos(real x) {
  const numerics::SinCosResult r = numerics::SinCos(x);
  return {r.sin, r.cos};
}

/// arctan(q).
inline real ArcTan(real q) { return numerics::ArcTan(q); }

/// Rounds an extended intermediate to the stored 64-bit form.
inline double Store(real v) { return static_cast<double>(v); }

}  // namespace lkrva::trajectory
