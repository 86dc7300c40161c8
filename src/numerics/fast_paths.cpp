// Fast paths of the correctly rounded sine, cosine and arctangent.
//
// Notation: "units" are 2^-128; a fixed-point value F (a U128) stands for
// F · 2^-128. Every table entry and coefficient (numerics_tables.inc) is
// within 1 unit of its value; every MultiplyHigh lies within 2 units below
// the exact product; additions and subtractions are exact.
//
// Sine and cosine. |x| · 2/π is reduced modulo 4 with a 256-bit window of
// the bits of 2/π placed at x's exponent (Payne and Hanek), which leaves a
// 192-bit fraction within 2^-189 below the exact one whatever the exponent.
// x = (q + f) · π/2 with an integer q and |f| ≤ 1/2. With u = |f| and r =
// u · π/2 ≤ π/4:
//  - u ≥ 2^-11: j = round(1024 u) and d = (u − j/1024) · π/2, |d| ≤ 2^-10.35;
//    sin r = sin(jπ/2048) cos d + cos(jπ/2048) sin d, and likewise cos r,
//    with the two tables. Error at most 20 units; the results are at least
//    2^-10.4, so at least 2^-114 relative.
//  - u < 2^-11: r itself is carried in floating form (a normalised 128-bit
//    significand), sin r = r · S(r²) to within 2^-120 relative and cos r =
//    C(r²) to within 8 units.
//  S(z) = 1 − z/3! + z²/5! − z³/7! + z⁴/9! and C(z) = 1 − z/2! + … − z⁵/10!
//  are Taylor polynomials; for z ≤ 2^-20.7 the first term left out is below
//  2^-128 (sine, relative) and 2^-148 (cosine).
//
// Arctangent. t = |q| or 1/|q| (a Newton reciprocal to within 6 units), so
// atan |q| = atan t or π/2 − atan t with t ≤ 1:
//  - t ≥ 2^-11: j = round(1024 t), w = (t − j/1024)/(1 + t·j/1024), |w| ≤
//    2^-11, atan t = atan(j/1024) + w · A(w²). Error at most 24 units on a
//    result of at least 2^-11.
//  - t < 2^-11 (and |q| ≤ 1): t · A(t²) in floating form, 2^-120 relative.
//  A(z) = 1 − z/3 + z²/5 − z³/7 + z⁴/9 − z⁵/11; for z ≤ 2^-22 the first term
//  left out is below 2^-135.
//
// The bounds passed on to the rounding test are 256 units (fixed-point
// results) and 64 units of the significand (floating results), several
// times the worst cases above: the rounding test then fails, and the slow
// path decides, for about one argument in 2^40.
#include "numerics/fast_paths.hpp"

#include <cstdint>

#include "numerics/tables.hpp"
#include "numerics/uint128.hpp"

namespace lkrva::numerics::detail {

using namespace tables;

namespace {

constexpr std::uint64_t kFixedError = 256;
constexpr std::uint64_t kFloatingError = 64;
constexpr U128 kOne = {~std::uint64_t{0}, ~std::uint64_t{0}};  // 1 − 2^-128

/// 1 − v, with 1 taken as 1 − 2^-128 so that it fits (1 unit of error).
U128 OneMinus(U128 v) { return Subtract(kOne, v); }

/// The 64 bits of the bit string `bits` (most significant first) that start
/// at bit index `start`.
std::uint64_t BitsAt(const std::uint64_t* bits, unsigned start) {
  const unsigned word = start / 64, shift = start % 64;
  if (shift == 0) return bits[word];
  return (bits[word] << shift) | (bits[word + 1] >> (64 - shift));
}

/// Bits k .. k − 63 of a 320-bit integer v (v[0] most significant),
/// bit 0 being the least significant; bits outside v read as 0.
std::uint64_t ChunkAt(const std::uint64_t (&v)[5], int k) {
  auto word = [&](int i) -> std::uint64_t { return i >= 0 && i < 5 ? v[4 - i] : 0; };
  const int low = k - 63;
  const int w = low >= 0 ? low / 64 : (low - 63) / 64;  // floor(low / 64)
  const int s = low - 64 * w;
  if (s == 0) return word(w);
  return (word(w) >> s) | (word(w + 1) << (64 - s));
}

/// Coefficients of S, C and A (numerics_tables.inc).
U128 Factorial(int n) { return kInverseFactorial[n]; }
U128 Odd(int n) { return kInverseOdd[n]; }

/// S(z) − the sine series over r: 1 − z/3! + z²/5! − z³/7! + z⁴/9!.
U128 SineSeries(U128 z) {
  U128 t = Factorial(9);
  t = Subtract(Factorial(7), MultiplyHigh(z, t));
  t = Subtract(Factorial(5), MultiplyHigh(z, t));
  t = Subtract(Factorial(3), MultiplyHigh(z, t));
  return OneMinus(MultiplyHigh(z, t));
}

/// C(z): 1 − z/2! + z²/4! − z³/6! + z⁴/8! − z⁵/10!.
U128 CosineSeries(U128 z) {
  U128 t = Factorial(10);
  t = Subtract(Factorial(8), MultiplyHigh(z, t));
  t = Subtract(Factorial(6), MultiplyHigh(z, t));
  t = Subtract(Factorial(4), MultiplyHigh(z, t));
  t = Subtract(Factorial(2), MultiplyHigh(z, t));
  return OneMinus(MultiplyHigh(z, t));
}

/// A(z): 1 − z/3 + z²/5 − z³/7 + z⁴/9 − z⁵/11.
U128 ArcTanSeries(U128 z) {
  U128 t = Odd(5);
  t = Subtract(Odd(4), MultiplyHigh(z, t));
  t = Subtract(Odd(3), MultiplyHigh(z, t));
  t = Subtract(Odd(2), MultiplyHigh(z, t));
  t = Subtract(Odd(1), MultiplyHigh(z, t));
  return OneMinus(MultiplyHigh(z, t));
}

/// A value in floating form: mant · 2^-128 · 2^-shift, mant normalised.
struct Floating {
  U128 mant;
  unsigned shift;
};

/// The square of a floating value as a fixed-point fraction (0 when below
/// one unit).
U128 SquareFixed(const Floating& v) {
  const U128 sq = MultiplyHigh(v.mant, v.mant);
  const unsigned s = 2 * v.shift;
  return s >= 128 ? U128{0, 0} : ShiftRight(sq, s);
}

/// v · P for a series value P ≤ 1 (fixed), as an approximation with sign.
Approximation ScaleFloating(bool negative, const Floating& v, U128 series) {
  U128 p = MultiplyHigh(v.mant, series);  // ≥ 2^126 since P > 1/2
  int exp2 = -1 - static_cast<int>(v.shift);
  if ((p.hi >> 63) == 0) {
    p = ShiftLeft(p, 1);
    --exp2;
  }
  return {negative, exp2, p, kFloatingError};
}

struct Reduction {
  unsigned quadrant;   ///< q mod 4
  bool f_negative;     ///< f < 0
  std::uint64_t u[3];  ///< |f| as a 192-bit fraction, most significant first
};

/// |x| · 2/π = q + f, from a 256-bit window of 2/π (error below 2^-189).
Reduction Reduce(const ExtendedParts& x) {
  const int s = x.exponent - 63;  // |x| = mantissa · 2^s
  const unsigned start = s > 2 ? static_cast<unsigned>(s - 2) : 0u;
  std::uint64_t window[4];
  for (unsigned k = 0; k < 4; ++k) window[k] = BitsAt(kTwoOverPiBits, start + 64 * k);
  // v = mantissa · window: 320 bits, v[0] most significant.
  std::uint64_t v[5];
  std::uint64_t carry = 0;
  for (int k = 3; k >= 0; --k) {
    const U128 p = Multiply64(x.mantissa, window[k]);
    const std::uint64_t lo = p.lo + carry;
    v[k + 1] = lo;
    carry = p.hi + (lo < p.lo ? 1u : 0u);
  }
  v[0] = carry;
  // v · 2^(s − start − 256): bit `point` of v has weight 1.
  const int point = static_cast<int>(start) + 256 - s;
  Reduction r{};
  r.quadrant = static_cast<unsigned>(ChunkAt(v, point + 63)) & 3u;
  std::uint64_t f[3] = {ChunkAt(v, point - 1), ChunkAt(v, point - 65), ChunkAt(v, point - 129)};
  if (f[0] >> 63) {  // f ≥ 1/2: round q up and take 1 − f
    r.quadrant = (r.quadrant + 1) & 3u;
    r.f_negative = true;
    // 1 − f over 192 bits: the two's complement.
    std::uint64_t borrow = 0;
    for (int k = 2; k >= 0; --k) {
      const std::uint64_t d = 0 - f[k] - borrow;
      borrow = (f[k] | borrow) != 0 ? 1u : 0u;
      f[k] = d;
    }
  }
  r.u[0] = f[0];
  r.u[1] = f[1];
  r.u[2] = f[2];
  return r;
}

/// sin r and cos r for r = u · π/2, u ≤ 1/2, as approximations (positive).
std::optional<SinCosApproximation> SinCosOfReduced(const std::uint64_t (&u)[3]) {
  const U128 u128 = {u[0], u[1]};
  if (u[0] < (std::uint64_t{1} << 53)) {  // u < 2^-11: floating form
    // Normalise the 192-bit u; past 78 leading zeros its 2^-189 error is too
    // large a share of it for this path.
    unsigned lz = 0;
    std::uint64_t w0 = u[0], w1 = u[1], w2 = u[2];
    while (w0 == 0 && lz < 128) {
      w0 = w1;
      w1 = w2;
      w2 = 0;
      lz += 64;
    }
    if (w0 == 0) return std::nullopt;
    const unsigned extra = static_cast<unsigned>(__builtin_clzll(w0));
    lz += extra;
    if (lz > 78) return std::nullopt;
    const U128 um = ShiftLeft(U128{w0, w1}, extra);
    const U128 um_tail = extra == 0 ? um : Add(um, U128{0, w2 >> (64 - extra)});
    // r = u · π/2 = (u · π/4) · 2: the significand of u · π/4, renormalised.
    U128 rm = MultiplyHigh(um_tail, kQuarterPi[0]);
    unsigned shift = lz - 1;  // the factor 2 of π/2
    if ((rm.hi >> 63) == 0) {
      rm = ShiftLeft(rm, 1);
      ++shift;
    }
    const Floating r{rm, shift};
    const U128 z = SquareFixed(r);
    SinCosApproximation out{ScaleFloating(false, r, SineSeries(z)),
                            FromFixed(false, CosineSeries(z), 0, kFixedError)};
    return out;
  }
  // u ≥ 2^-11: tables at j/1024 of a quarter turn.
  const unsigned j = static_cast<unsigned>(((u[0] >> 53) + 1) >> 1);
  const U128 node = {static_cast<std::uint64_t>(j) << 54, 0};
  const bool d_negative = Less(u128, node);
  const U128 du = d_negative ? Subtract(node, u128) : Subtract(u128, node);
  // d = du · π/2 = 2 · (du · π/4).
  const U128 d = ShiftLeft(MultiplyHigh(du, kQuarterPi[0]), 1);
  const U128 z = MultiplyHigh(d, d);
  const U128 sin_d = MultiplyHigh(d, SineSeries(z));
  const U128 cos_d = CosineSeries(z);
  const U128 sj = kSinTable[j], cj = kCosTable[j];
  const U128 a = MultiplyHigh(sj, cos_d), b = MultiplyHigh(cj, sin_d);
  const U128 c = MultiplyHigh(cj, cos_d), e = MultiplyHigh(sj, sin_d);
  const U128 sin_r = d_negative ? Subtract(a, b) : Add(a, b);
  const U128 cos_r = d_negative ? Add(c, e) : Subtract(c, e);
  return SinCosApproximation{FromFixed(false, sin_r, 0, kFixedError),
                             FromFixed(false, cos_r, 0, kFixedError)};
}

}  // namespace

U128 Reciprocal(U128 dfix) {
  const double dd = static_cast<double>(dfix.hi) * 0x1p-63;
  const double seed = 1.0 / dd;  // in [0.5, 1]
  const double scaled = seed * 0x1p64;
  U128 y = {scaled >= 0x1p64 ? ~std::uint64_t{0} : static_cast<std::uint64_t>(scaled), 0};
  constexpr U128 kOneIn127 = {std::uint64_t{1} << 63, 0};
  for (int step = 0; step < 3; ++step) {
    const U128 p = MultiplyHigh(dfix, y);  // D·y in units of 2^-127
    if (Less(p, kOneIn127)) {
      const U128 e = Subtract(kOneIn127, p);
      y = Add(y, ShiftLeft(MultiplyHigh(y, e), 1));
    } else {
      const U128 e = Subtract(p, kOneIn127);
      y = Subtract(y, ShiftLeft(MultiplyHigh(y, e), 1));
    }
  }
  return y;
}

std::optional<SinCosApproximation> FastSinCos(const ExtendedParts& x) {
  const Reduction red = Reduce(x);
  auto reduced = SinCosOfReduced(red.u);
  if (!reduced) return std::nullopt;
  // x = sign · (q + f) · π/2 with r = |f| · π/2:
  //   sin|x| = sin r, cos r, −sin r, −cos r (q = 0 … 3), with sin r negated when f < 0;
  //   cos|x| = cos r, −sin r, −cos r, sin r, likewise.
  Approximation sin_r = reduced->sin, cos_r = reduced->cos;
  sin_r.negative = red.f_negative;
  Approximation sin_x{}, cos_x{};
  switch (red.quadrant) {
    case 0:
      sin_x = sin_r;
      cos_x = cos_r;
      break;
    case 1:
      sin_x = cos_r;
      cos_x = sin_r;
      cos_x.negative = !cos_x.negative;
      break;
    case 2:
      sin_x = sin_r;
      sin_x.negative = !sin_x.negative;
      cos_x = cos_r;
      cos_x.negative = true;
      break;
    default:
      sin_x = cos_r;
      sin_x.negative = true;
      cos_x = sin_r;
      break;
  }
  if (x.negative) sin_x.negative = !sin_x.negative;
  return SinCosApproximation{sin_x, cos_x};
}

std::optional<Approximation> FastArcTan(const ExtendedParts& q) {
  // |q| = mantissa · 2^(exponent − 63).
  bool complement = false;  // atan|q| = π/2 − atan t
  U128 t{};                 // t ≤ 1 as a fraction (t < 1 here; t = 1 is handled below)
  if (q.exponent >= 0) {
    if (q.exponent == 0 && q.mantissa == (std::uint64_t{1} << 63)) {
      // |q| = 1: π/4 exactly as the table holds it.
      return FromFixed(q.negative, kArcTanTable[1024], 0, kFixedError);
    }
    complement = true;
    const U128 y = Reciprocal(U128{q.mantissa, 0});  // 1 / (mantissa · 2^-63)
    t = q.exponent >= 128 ? U128{0, 0} : ShiftRight(y, static_cast<unsigned>(q.exponent));
  } else if (q.exponent >= -11) {
    t = ShiftRight(U128{q.mantissa, 0}, static_cast<unsigned>(-q.exponent - 1));
  } else {
    // |q| < 2^-11: q · A(q²) in floating form.
    const Floating v{U128{q.mantissa, 0}, static_cast<unsigned>(-q.exponent - 1)};
    return ScaleFloating(q.negative, v, ArcTanSeries(SquareFixed(v)));
  }
  // atan t from the table: j = round(1024 t).
  const unsigned j = static_cast<unsigned>(((t.hi >> 53) + 1) >> 1);
  // The node j/1024 in units; j = 1024 stands for 1, which only fits as
  // 0 modulo 2^128, and t < 1 lies below it.
  const U128 node = {static_cast<std::uint64_t>(j) << 54, 0};
  const bool w_negative = j == 1024 || Less(t, node);
  const U128 num = w_negative ? Subtract(node, t) : Subtract(t, node);
  // 1 + t·j/1024 in units of 2^-127: 2^127 + t·j/2048.
  const U128 den = Add(U128{std::uint64_t{1} << 63, 0}, MultiplyHigh64(t, std::uint64_t{j} << 53));
  const U128 w = MultiplyHigh(num, Reciprocal(den));
  const U128 atan_w = MultiplyHigh(w, ArcTanSeries(MultiplyHigh(w, w)));
  const U128 atan_t = w_negative ? Subtract(kArcTanTable[j], atan_w) : Add(kArcTanTable[j], atan_w);
  if (!complement) return FromFixed(q.negative, atan_t, 0, kFixedError);
  // π/2 − atan t, in units of 2^-127 (π/2 = 2 · π/4).
  const U128 result = Subtract(kQuarterPi[0], ShiftRight(atan_t, 1));
  return FromFixed(q.negative, result, 1, kFixedError);
}

}  // namespace lkrva::numerics::detail
