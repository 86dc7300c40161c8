// Extended-precision arithmetic of the trajectory formulas.
//
// Notation used throughout src/trajectory:
//   real      the 80-bit x87 extended type that carries a formula's
//             intermediate values; every stored value is a 64-bit double.
//   θ         an angle in degrees, as the survey and the station arrays hold it.
//   rad(θ)    (θ / 180) × π, divided first, then multiplied, with
//             π = 3.1415926535897932385 rounded to extended precision.
//
// Accuracy contract. Every value the computation produces (station arrays,
// increments, totals, closure azimuth and distance, curvature) is fixed bit
// for bit by its inputs (the double readings, the declination, gtdjs) and the
// formulas as written:
//   - each +, −, ×, / and √ of extended operands is the IEEE 754 extended
//     result (64-bit significand) rounded to nearest, ties to even;
//   - each sine, cosine and arctangent is correctly rounded to extended
//     (numerics/correctly_rounded.hpp): the nearest extended value to the
//     exact one, for every argument;
//   - each stored value is that extended value rounded to double, to
//     nearest, ties to even; double arithmetic is IEEE binary64 (SSE2).
// This holds on every target the project builds (x86-64 Linux, x86-64 and
// i686 Windows through MinGW-w64) on any x86 processor, whatever the
// caller's floating-point environment: every computing entry sets 64-bit
// precision and round to nearest for its duration
// (numerics/fp_environment.hpp), no x87 transcendental instruction is used,
// and the build never contracts a product into a fused multiply-add.
// Checked by golden values from an independent reference
// (tests/trajectory/golden), by MPFR for the functions (tests/numerics), and
// under Wine by the Windows builds' tables against the Linux build's.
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
