// The correctly rounded functions: special arguments, the fast path, then
// the slow path at growing precision (see correctly_rounded.hpp).
#include "numerics/correctly_rounded.hpp"

#include <cstddef>
#include <iterator>
#include <limits>

#include "numerics/extended_parts.hpp"
#include "numerics/fast_paths.hpp"
#include "numerics/slow_paths.hpp"
#include "numerics/tables.hpp"

namespace lkrva::numerics {
namespace {

constexpr std::size_t kSlowWords[] = {5, 9, 17, 33};

/// Below this magnitude sin x and atan x round to x and cos x to 1: the
/// terms x³/6, x³/3 and x²/2 stay under a quarter of an ulp.
constexpr int kTinyExponent = -33;  // |x| < 2^-32

long double NaN() { return std::numeric_limits<long double>::quiet_NaN(); }

template <typename Slow>
long double Decide(const ExtendedParts& p, Slow slow) {
  for (std::size_t i = 0; i < std::size(kSlowWords); ++i) {
    if (auto r = slow(p, kSlowWords[i], false)) return *r;
  }
  return *slow(p, kSlowWords[std::size(kSlowWords) - 1], true);
}

}  // namespace

long double Sin(long double x) {
  const ExtendedParts p = Decompose(x);
  if (!p.finite) return p.mantissa == 0 ? x + x : NaN();
  if (p.mantissa == 0 || p.exponent <= kTinyExponent) return x;
  long double s, unused;
  if (detail::FastSinCos(p, detail::kNeedSin, s, unused)) return s;
  return Decide(p, detail::SlowSin);
}

long double Cos(long double x) {
  const ExtendedParts p = Decompose(x);
  if (!p.finite) return p.mantissa == 0 ? x + x : NaN();
  if (p.mantissa == 0 || p.exponent <= kTinyExponent) return 1.0L;
  long double unused, c;
  if (detail::FastSinCos(p, detail::kNeedCos, unused, c)) return c;
  return Decide(p, detail::SlowCos);
}

SinCosResult SinCos(long double x) {
  const ExtendedParts p = Decompose(x);
  if (!p.finite) {
    const long double r = p.mantissa == 0 ? x + x : NaN();
    return {r, r};
  }
  if (p.mantissa == 0 || p.exponent <= kTinyExponent) return {x, 1.0L};
  SinCosResult r;
  if (detail::FastSinCos(p, detail::kNeedSin | detail::kNeedCos, r.sin, r.cos)) return r;
  return {Decide(p, detail::SlowSin), Decide(p, detail::SlowCos)};
}

long double ArcTan(long double q) {
  const ExtendedParts p = Decompose(q);
  if (!p.finite) {
    if (p.mantissa == 0) return q + q;  // NaN
    // ±∞: ±π/2, which the fast path gives for any huge argument.
    return ArcTan(p.negative ? -0x1p16000L : 0x1p16000L);
  }
  if (p.mantissa == 0 || p.exponent <= kTinyExponent) return q;
  long double out;
  if (auto fast = detail::FastArcTan(p); fast && RoundToExtended(*fast, out)) return out;
  return Decide(p, detail::SlowArcTan);
}

}  // namespace lkrva::numerics
