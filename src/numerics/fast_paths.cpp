// Fast paths of the correctly rounded sine, cosine and arctangent.
//
// Notation: "units" are 2^-128; a fixed-point value F (a U128) stands for
// F · 2^-128. Table entries and 128-bit coefficients (numerics_tables.inc)
// lie within 1 unit of their values; a MultiplyHigh lies within 3 units
// below the exact product; additions and subtractions are exact.
//
// Sine and cosine. |x| · 2/π is reduced modulo 4 with a 256-bit window of
// the bits of 2/π placed at x's exponent (Payne and Hanek): the 192-bit
// fraction lies within 2^-189 below the exact one whatever the exponent.
// x = (q + f) · π/2 with an integer q and |f| ≤ 1/2; u = |f|, r = u · π/2.
//  - u ≥ 2^-11: j = round(1024 u), v = u − j/1024 (|v| ≤ 2^-11), and with
//    the tables S_j = sin(jπ/2048), C_j = cos(jπ/2048) and d = v · π/2:
//      sin r = S_j cos d + C_j sin d,   cos r = C_j cos d − S_j sin d.
//  - u < 2^-11: v = u, carried in floating form (a normalised 128-bit
//    significand and a shift); sin r = sin d, cos r = cos d.
// With z = v² ≤ 2^-22, the series in v (π/2 folded into the coefficients):
//      sin d = 2v (π/4 − a1 z + z² (a2 − a3 z + a4 z²)),  a_k = (π/2)^(2k+1) / (2 (2k+1)!)
//      cos d = 1 − 2 b1 z + z² (b2 − b3 z + b4 z²),       b_k = (π/2)^(2k) / (2k)!, b1 halved
// The leading terms are taken in 128 bits; the bracketed tails, which weigh
// at most 2^-42, in 64-bit words scaled to carry 62 significant bits, so
// each tail is within 2^-104 and each first term left out (a5 z⁵, b5 z⁵) is
// below 2^-125. sin d and cos d are then within 2^-103, sin r and cos r
// (at least 2^-10.4) within 2^-102 absolute; the floating sin r within
// 2^-102 relative.
//
// Arctangent. atan|q| = atan t for |q| < 1, π/2 − atan t with t = 1/|q| for
// |q| > 1 (t = 1 gives π/4 from the table):
//  - t ≥ 2^-11: j = round(1024 t), w = (t − j/1024) / (1 + t·j/1024), |w| ≤
//    2^-11, atan t = atan(j/1024) + w · A(w²);
//  - t < 2^-11 (only for |q| < 1): t · A(t²) in floating form;
//      A(z) = 1 − z/3 + z² (1/5 − z/7 + z²/9),
// the tail in 64 bits as above, z⁵/11 ≤ 2^-113 left out. Reciprocals come
// from a double-precision seed (relative error below 2^-51 in any rounding
// mode; doubles are SSE2 arithmetic on every target) and one Newton step:
// within 2^-101.9 relative. So t = 1/|q| is within 2^-101.9 relative, and
// π/2 − atan t (≥ π/4) within 2^-101.4 relative; w within 2^-112 absolute.
//
// The error bounds handed to the rounding test are 2^28 units for sine,
// cosine and arctangent (of fixed-point results before normalisation, or
// of the significand), a margin of 4 to 16 over the bounds above. The test
// then leaves about one argument in 2^25 to the slow path.
#include "numerics/fast_paths.hpp"

#include <cstdint>

#include "numerics/tables.hpp"
#include "numerics/uint128.hpp"

namespace lkrva::numerics::detail {

using namespace tables;

namespace {

constexpr std::uint64_t kTrigError = std::uint64_t{1} << 28;
constexpr std::uint64_t kArcTanError = std::uint64_t{1} << 28;
constexpr U128 kOne = {~std::uint64_t{0}, ~std::uint64_t{0}};  // 1 − 2^-128

inline std::uint64_t MulHi64(std::uint64_t a, std::uint64_t b) { return Multiply64(a, b).hi; }

/// z · 2^20 as a 64-bit fraction, for z < 2^-20.
inline std::uint64_t Scaled20(U128 z) { return (z.hi << 20) | (z.lo >> 44); }

/// z² · (c0 − z·c1 + z²·c2) in units, from the scaled tail coefficients
/// c = kSineTail, kCosineTail or kArcTanTail (scaled by 2^scale) and
/// z64 = z · 2^20, zz = z² · 2^40, both 64-bit fractions.
inline U128 Tail(const std::uint64_t (&c)[3], std::uint64_t z64, std::uint64_t zz, unsigned scale) {
  const std::uint64_t t = c[0] - (MulHi64(z64, c[1]) >> 20) + (MulHi64(zz, c[2]) >> 40);
  // MulHi64(zz, t) = z² · 2^40 · (tail · 2^scale) in 2^-64 units.
  return ShiftLeft(U128{0, MulHi64(zz, t)}, 128 - 64 - 40 - scale);
}

/// 1 − z·c + tail, with 1 taken as 1 − 2^-128.
inline U128 Series(U128 z, U128 c, U128 tail) {
  return Add(Subtract(kOne, MultiplyHigh(z, c)), tail);
}

struct Series3 {
  U128 sine;    ///< sin(π/2 · v) / (2v) = π/4 − a1·z + …
  U128 cosine;  ///< cos(π/2 · v)
};

/// The series of sin(π/2 · v) and cos(π/2 · v) for z = v² ≤ 2^-22.
inline Series3 SineCosineSeries(U128 z) {
  const std::uint64_t z64 = Scaled20(z), zz = MulHi64(z64, z64);
  const U128 s =
      Add(Subtract(kQuarterPi[0], MultiplyHigh(z, kSineFirst[0])), Tail(kSineTail, z64, zz, 4));
  const U128 c = Add(Subtract(kOne, ShiftLeft(MultiplyHigh(z, kCosineFirst[0]), 1)),
                     Tail(kCosineTail, z64, zz, 1));
  return {s, c};
}

inline U128 ArcTanSeries(U128 z) {
  const std::uint64_t z64 = Scaled20(z), zz = MulHi64(z64, z64);
  return Series(z, kInverseOdd[1], Tail(kArcTanTail, z64, zz, 2));
}

/// The 64 bits of the bit string `bits` (most significant first) from `start`.
inline std::uint64_t BitsAt(const std::uint64_t* bits, unsigned start) {
  const unsigned word = start / 64, shift = start % 64;
  if (shift == 0) return bits[word];
  return (bits[word] << shift) | (bits[word + 1] >> (64 - shift));
}

struct Reduction {
  unsigned quadrant;   ///< q mod 4
  bool f_negative;     ///< f < 0
  std::uint64_t u[3];  ///< |f| as a 192-bit fraction, most significant first
};

/// v = m · window for a 256-bit window: 320 bits, v[0] most significant.
inline void MultiplyWindow(std::uint64_t m, const std::uint64_t (&window)[4],
                           std::uint64_t (&v)[5]) {
  std::uint64_t carry = 0;
  for (int k = 3; k >= 0; --k) {
    const U128 p = Multiply64(m, window[k]);
    const std::uint64_t lo = p.lo + carry;
    v[k + 1] = lo;
    carry = p.hi + (lo < p.lo ? 1u : 0u);
  }
  v[0] = carry;
}

/// |x| · 2/π = q + f (error below 2^-189).
inline Reduction Reduce(const ExtendedParts& x) {
  std::uint64_t v[5];
  std::uint64_t f[3];
  unsigned quadrant;
  if (x.exponent <= 64) {
    // |x| < 2^65: the window is the first 256 bits of 2/π, and bit 0 of v
    // weighs 2^(x.exponent − 63 − 256): the point lies e + 1 bits below
    // the top of v (above it for e < −1).
    static constexpr std::uint64_t kWindow[4] = {kTwoOverPiBits[0], kTwoOverPiBits[1],
                                                 kTwoOverPiBits[2], kTwoOverPiBits[3]};
    MultiplyWindow(x.mantissa, kWindow, v);
    const int sh = x.exponent + 1;
    if (sh == 65) {
      quadrant = static_cast<unsigned>((v[0] << 1) | (v[1] >> 63)) & 3u;
      f[0] = (v[1] << 1) | (v[2] >> 63);
      f[1] = (v[2] << 1) | (v[3] >> 63);
      f[2] = (v[3] << 1) | (v[4] >> 63);
    } else if (sh == 64) {
      quadrant = static_cast<unsigned>(v[0]) & 3u;
      f[0] = v[1], f[1] = v[2], f[2] = v[3];
    } else if (sh > 0) {
      quadrant = static_cast<unsigned>(v[0] >> (64 - sh)) & 3u;
      f[0] = (v[0] << sh) | (v[1] >> (64 - sh));
      f[1] = (v[1] << sh) | (v[2] >> (64 - sh));
      f[2] = (v[2] << sh) | (v[3] >> (64 - sh));
    } else if (sh == 0) {
      quadrant = 0;
      f[0] = v[0], f[1] = v[1], f[2] = v[2];
    } else {
      // |x| < 1/2 (and ≥ 2^-32): f = |x| · 2/π < 1/2, shifted down.
      const int rs = -sh;  // 1 … 32
      quadrant = 0;
      f[0] = v[0] >> rs;
      f[1] = (v[1] >> rs) | (v[0] << (64 - rs));
      f[2] = (v[2] >> rs) | (v[1] << (64 - rs));
    }
  } else {
    // The window starts where the bits of 2/π stop mattering modulo 4:
    // |x| · 2/π = m · 2^s · Σ t_i 2^-i, and terms with i ≤ s − 2 are
    // multiples of 4. Then the point lies 254 bits above v's bottom.
    const unsigned start = static_cast<unsigned>(x.exponent - 63 - 2);
    std::uint64_t window[4];
    for (unsigned k = 0; k < 4; ++k) window[k] = BitsAt(kTwoOverPiBits, start + 64 * k);
    MultiplyWindow(x.mantissa, window, v);
    // Bits 254 and 255 of v are q mod 4; the fraction starts at bit 253.
    quadrant = static_cast<unsigned>(v[1] >> 62) & 3u;
    f[0] = (v[1] << 2) | (v[2] >> 62);
    f[1] = (v[2] << 2) | (v[3] >> 62);
    f[2] = (v[3] << 2) | (v[4] >> 62);
  }
  Reduction r{quadrant, false, {f[0], f[1], f[2]}};
  if (f[0] >> 63) {  // f ≥ 1/2: round q up and take 1 − f
    r.quadrant = (quadrant + 1) & 3u;
    r.f_negative = true;
    std::uint64_t borrow = 0;
    for (int k = 2; k >= 0; --k) {
      r.u[k] = 0 - f[k] - borrow;
      borrow = (f[k] | borrow) != 0 ? 1u : 0u;
    }
  }
  return r;
}

/// A value in floating form: mant · 2^-128 · 2^-shift, mant normalised.
struct Floating {
  U128 mant;
  unsigned shift;
};

/// The square of a floating value as a fixed-point fraction.
inline U128 SquareFixed(const Floating& v) {
  const U128 sq = MultiplyHigh(v.mant, v.mant);
  const unsigned s = 2 * v.shift;
  return s >= 128 ? U128{0, 0} : ShiftRight(sq, s);
}

/// v · P for a series value 1/2 < P ≤ 1, as an approximation with sign.
inline Approximation ScaleFloating(bool negative, const Floating& v, U128 series,
                                   std::uint64_t error) {
  U128 p = MultiplyHigh(v.mant, series);
  int exp2 = -1 - static_cast<int>(v.shift);
  if ((p.hi >> 63) == 0) {
    p = ShiftLeft(p, 1);
    --exp2;
  }
  return {negative, exp2, p, error};
}

/// sin r and cos r (those asked for) for r = u · π/2, u ≤ 1/2, as
/// approximations of positive values.
inline bool SinCosOfReduced(const std::uint64_t (&u)[3], unsigned need, Approximation& sin_r,
                            Approximation& cos_r) {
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
    if (w0 == 0) return false;
    const unsigned extra = static_cast<unsigned>(__builtin_clzll(w0));
    lz += extra;
    if (lz > 78) return false;
    U128 um = ShiftLeft(U128{w0, w1}, extra);
    if (extra != 0) um.lo |= w2 >> (64 - extra);
    const Floating v{um, lz};
    const Series3 sc = SineCosineSeries(SquareFixed(v));
    if (need & kNeedSin) {
      sin_r = ScaleFloating(false, v, sc.sine, kTrigError);  // u · (π/4 − …)
      ++sin_r.exp2;                                          // twice that
    }
    if (need & kNeedCos) cos_r = FromFixed(false, sc.cosine, 0, kTrigError);
    return true;
  }
  // u ≥ 2^-11: tables at j/1024 of a quarter turn, v = u − j/1024.
  const U128 u128 = {u[0], u[1]};
  const unsigned j = static_cast<unsigned>(((u[0] >> 53) + 1) >> 1);
  const U128 node = {static_cast<std::uint64_t>(j) << 54, 0};
  const bool v_negative = Less(u128, node);
  const U128 v = v_negative ? Subtract(node, u128) : Subtract(u128, node);
  const Series3 sc = SineCosineSeries(MultiplyHigh(v, v));
  const U128 sin_d = ShiftLeft(MultiplyHigh(v, sc.sine), 1), cos_d = sc.cosine;
  const U128 sj = kSinTable[j], cj = kCosTable[j];
  if (need & kNeedSin) {
    const U128 a = MultiplyHigh(sj, cos_d), b = MultiplyHigh(cj, sin_d);
    sin_r = FromFixed(false, v_negative ? Subtract(a, b) : Add(a, b), 0, kTrigError);
  }
  if (need & kNeedCos) {
    const U128 c = MultiplyHigh(cj, cos_d), e = MultiplyHigh(sj, sin_d);
    cos_r = FromFixed(false, v_negative ? Add(c, e) : Subtract(c, e), 0, kTrigError);
  }
  return true;
}

}  // namespace

U128 Reciprocal(U128 dfix) {
  // D's top 53 bits convert exactly; 2^62 / D lies in [2^61, 2^62], so both
  // conversions are the plain signed ones.
  const double dd = static_cast<double>(static_cast<std::int64_t>(dfix.hi >> 11)) * 0x1p-52;
  const double seed = 0x1p62 / dd;
  // D = 1 gives 2^64, which only fits as 1 − 2^-64.
  U128 y = {seed >= 0x1p62 ? ~std::uint64_t{0}
                           : static_cast<std::uint64_t>(static_cast<std::int64_t>(seed)) << 2,
            0};
  // One Newton step y ← y + y(1 − D·y), D·y in units of 2^-127.
  constexpr U128 kOneIn127 = {std::uint64_t{1} << 63, 0};
  const U128 p = MultiplyHigh(dfix, y);
  if (Less(p, kOneIn127)) return Add(y, ShiftLeft(MultiplyHigh(y, Subtract(kOneIn127, p)), 1));
  return Subtract(y, ShiftLeft(MultiplyHigh(y, Subtract(p, kOneIn127)), 1));
}

bool FastSinCos(const ExtendedParts& x, unsigned need, long double& sin_x, long double& cos_x) {
  const Reduction red = Reduce(x);
  // x = sign · (q + f) · π/2 with r = |f| · π/2; sin r carries the sign of f:
  //   sin|x| = sin r, cos r, −sin r, −cos r   (q = 0 … 3)
  //   cos|x| = cos r, −sin r, −cos r, sin r.
  const bool odd = red.quadrant & 1u;
  unsigned need_r = 0;
  if (need & kNeedSin) need_r |= odd ? kNeedCos : kNeedSin;
  if (need & kNeedCos) need_r |= odd ? kNeedSin : kNeedCos;
  Approximation sin_r, cos_r;
  if (!SinCosOfReduced(red.u, need_r, sin_r, cos_r)) return false;
  sin_r.negative = red.f_negative;
  const bool upper_half = red.quadrant & 2u;  // q = 2, 3
  if (need & kNeedSin) {
    Approximation s = odd ? cos_r : sin_r;
    s.negative = (s.negative != upper_half) != x.negative;
    if (!RoundToExtended(s, sin_x)) return false;
  }
  if (need & kNeedCos) {
    Approximation c = odd ? sin_r : cos_r;
    // q = 1: −sin r; q = 2: −cos r; q = 3: sin r.
    c.negative = c.negative != (red.quadrant == 1 || red.quadrant == 2);
    if (!RoundToExtended(c, cos_x)) return false;
  }
  return true;
}

std::optional<Approximation> FastArcTan(const ExtendedParts& q) {
  // |q| = mantissa · 2^(exponent − 63).
  bool complement = false;  // atan|q| = π/2 − atan t
  U128 t{};                 // t < 1 as a fraction
  if (q.exponent >= 0) {
    if (q.exponent == 0 && q.mantissa == (std::uint64_t{1} << 63)) {
      return FromFixed(q.negative, kArcTanTable[1024], 0, kArcTanError);  // |q| = 1: π/4
    }
    complement = true;
    const U128 y = Reciprocal(U128{q.mantissa, 0});  // 1 / (mantissa · 2^-63)
    t = q.exponent >= 128 ? U128{0, 0} : ShiftRight(y, static_cast<unsigned>(q.exponent));
  } else if (q.exponent >= -11) {
    t = ShiftRight(U128{q.mantissa, 0}, static_cast<unsigned>(-q.exponent - 1));
  } else {
    // |q| < 2^-11: q · A(q²) in floating form.
    const Floating v{U128{q.mantissa, 0}, static_cast<unsigned>(-q.exponent - 1)};
    return ScaleFloating(q.negative, v, ArcTanSeries(SquareFixed(v)), kArcTanError);
  }
  // atan t from the table: j = round(1024 t). The node j/1024 in units;
  // j = 1024 stands for 1, which only fits as 0 modulo 2^128, and t < 1
  // lies below it.
  const unsigned j = static_cast<unsigned>(((t.hi >> 53) + 1) >> 1);
  const U128 node = {static_cast<std::uint64_t>(j) << 54, 0};
  const bool w_negative = j == 1024 || Less(t, node);
  const U128 num = w_negative ? Subtract(node, t) : Subtract(t, node);
  // 1 + t·j/1024 in units of 2^-127: 2^127 + t·j/2048.
  const U128 den = Add(U128{std::uint64_t{1} << 63, 0}, MultiplyHigh64(t, std::uint64_t{j} << 53));
  const U128 w = MultiplyHigh(num, Reciprocal(den));
  const U128 atan_w = MultiplyHigh(w, ArcTanSeries(MultiplyHigh(w, w)));
  const U128 atan_t = w_negative ? Subtract(kArcTanTable[j], atan_w) : Add(kArcTanTable[j], atan_w);
  if (!complement) return FromFixed(q.negative, atan_t, 0, kArcTanError);
  // π/2 − atan t in units of 2^-127 (π/2 = 2 · π/4).
  const U128 result = Subtract(kQuarterPi[0], ShiftRight(atan_t, 1));
  return FromFixed(q.negative, result, 1, kArcTanError);
}

}  // namespace lkrva::numerics::detail
