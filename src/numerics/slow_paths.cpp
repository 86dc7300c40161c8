// Slow paths of the correctly rounded sine, cosine and arctangent.
//
// Notation as in big_fixed.hpp. With n working fraction words:
//  - reduction: |x| · 2/π from a window of n + 3 words of 2/π, whose
//    truncation costs less than 2^-64(n+2);
//  - sine and cosine: the Taylor series of r = |f| · π/2 ≤ π/4 to the first
//    term below one unit, about 64n / log2(n!) terms;
//  - arctangent: t = |q| or 1/|q| (Newton), then Euler's series
//    atan t = Σ (2^2k (k!)² / (2k+1)!) t^(2k+1) / (1+t²)^(k+1), whose terms
//    at least halve (t ≤ 1);
// every operation truncates within n + 2 units, so with T terms the error is
// below (T + 16)(n + 4) · 4 units, which is passed to the rounding test.
// Cost: O(T · n²) word products, about 20 µs at n = 4.
#include "numerics/slow_paths.hpp"

#include <cstdint>
#include <iterator>
#include <vector>

#include "numerics/big_fixed.hpp"
#include "numerics/fast_paths.hpp"
#include "numerics/tables.hpp"
#include "numerics/uint128.hpp"

namespace lkrva::numerics::detail {
namespace {

using namespace tables;
constexpr std::size_t kTwoOverPiWordCount = std::size(kTwoOverPiBits);
constexpr std::size_t kPiFractionWordCount = std::size(kPiBits);
constexpr const std::uint64_t* kTwoOverPiWords = kTwoOverPiBits;
constexpr const std::uint64_t* kPiFractionWords = kPiBits;

std::uint64_t BitsAt(const std::uint64_t* bits, std::size_t count, std::size_t start) {
  const std::size_t word = start / 64, shift = start % 64;
  const std::uint64_t a = word < count ? bits[word] : 0;
  const std::uint64_t b = word + 1 < count ? bits[word + 1] : 0;
  return shift == 0 ? a : (a << shift) | (b >> (64 - shift));
}

/// Bits k .. k − 63 of the integer v (v[0] most significant), 0 outside.
std::uint64_t ChunkAt(const std::vector<std::uint64_t>& v, long k) {
  const long n = static_cast<long>(v.size());
  auto word = [&](long i) -> std::uint64_t { return i >= 0 && i < n ? v[n - 1 - i] : 0; };
  const long low = k - 63;
  const long w = low >= 0 ? low / 64 : (low - 63) / 64;
  const long s = low - 64 * w;
  if (s == 0) return word(w);
  return (word(w) >> s) | (word(w + 1) << (64 - s));
}

BigFixed One(std::size_t n) {
  BigFixed one(n);
  one.word(0) = 1;
  return one;
}

/// π/2 with n fraction words.
BigFixed HalfPi(std::size_t n) {
  BigFixed pi(n);
  pi.word(0) = 3;
  for (std::size_t i = 1; i <= n && i - 1 < kPiFractionWordCount; ++i)
    pi.word(i) = kPiFractionWords[i - 1];
  return pi.ShiftRight(1);
}

/// Rounds v · 2^offset (error below `error` units) when that decides it.
std::optional<long double> Round(bool negative, const BigFixed& v, int offset, std::uint64_t error,
                                 bool force) {
  const std::size_t bits = v.bit_count();
  std::size_t lead = 0;
  while (lead < bits && !v.Bit(lead)) ++lead;
  if (lead + 64 + 40 >= bits) return std::nullopt;  // too few bits below the significand
  std::uint64_t mantissa = 0;
  for (std::size_t i = 0; i < 64; ++i) mantissa = (mantissa << 1) | (v.Bit(lead + i) ? 1u : 0u);
  int exponent = 63 - static_cast<int>(lead) + offset;
  const bool half = v.Bit(lead + 64);
  if (!force) {
    // Q: the bits after the half bit; the low 32 of them and whether all
    // the others are zero (or all one).
    bool all_zero = true, all_one = true;
    for (std::size_t i = lead + 65; i + 32 < bits; ++i) {
      if (v.Bit(i))
        all_zero = false;
      else
        all_one = false;
    }
    std::uint64_t low = 0;
    for (std::size_t i = bits - 32; i < bits; ++i) low = (low << 1) | (v.Bit(i) ? 1u : 0u);
    if (half && all_zero && low <= error) return std::nullopt;
    if (!half && all_one && low >= (std::uint64_t{1} << 32) - error) return std::nullopt;
  }
  if (half && ++mantissa == 0) {
    mantissa = std::uint64_t{1} << 63;
    ++exponent;
  }
  return Compose(negative, exponent, mantissa);
}

struct BigReduction {
  unsigned quadrant;
  bool f_negative;
  BigFixed u;  // |f|
};

/// |x| · 2/π = q + f with n fraction words of |f|; nothing when the table
/// of 2/π is too short for that precision at x's exponent.
std::optional<BigReduction> Reduce(const ExtendedParts& x, std::size_t n) {
  const long s = x.exponent - 63;
  const std::size_t start = s > 2 ? static_cast<std::size_t>(s - 2) : 0u;
  const std::size_t nw = n + 3;
  if (start / 64 + nw + 1 > kTwoOverPiWordCount) return std::nullopt;
  std::vector<std::uint64_t> v(nw + 1, 0);
  std::uint64_t carry = 0;
  for (std::size_t k = nw; k-- > 0;) {
    const U128 p =
        Multiply64(x.mantissa, BitsAt(kTwoOverPiWords, kTwoOverPiWordCount, start + 64 * k));
    const std::uint64_t lo = p.lo + carry;
    v[k + 1] = lo;
    carry = p.hi + (lo < p.lo ? 1u : 0u);
  }
  v[0] = carry;
  const long point = static_cast<long>(start) + 64 * static_cast<long>(nw) - s;
  BigReduction r{static_cast<unsigned>(ChunkAt(v, point + 63)) & 3u, false, BigFixed(n)};
  for (std::size_t i = 1; i <= n; ++i) r.u.word(i) = ChunkAt(v, point - 1 - 64 * (long(i) - 1));
  if (r.u.word(1) >> 63) {
    r.quadrant = (r.quadrant + 1) & 3u;
    r.f_negative = true;
    BigFixed one = One(n);
    one -= r.u;
    r.u = one;
  }
  return r;
}

/// sin r and cos r (both ≥ 0) for r ≤ π/4, by their Taylor series.
struct BigSinCos {
  BigFixed sin, cos;
  std::uint64_t error;
};
BigSinCos TaylorSinCos(const BigFixed& r) {
  const std::size_t n = r.fraction_words();
  BigFixed sin_plus = r, sin_minus(n), cos_plus = One(n), cos_minus(n);
  BigFixed term = r;
  std::uint64_t terms = 0;
  for (std::uint64_t i = 2; !term.IsZero(); ++i, ++terms) {
    term = Multiply(term, r);
    term.DivideSmall(i);
    switch (i % 4) {
      case 0:
        cos_plus += term;
        break;
      case 1:
        sin_plus += term;
        break;
      case 2:
        cos_minus += term;
        break;
      default:
        sin_minus += term;
        break;
    }
  }
  sin_plus -= sin_minus;
  cos_plus -= cos_minus;
  return {sin_plus, cos_plus, (terms + 16) * (n + 4) * 4};
}

std::optional<long double> SlowSinOrCos(const ExtendedParts& x, std::size_t words, bool force,
                                        bool cosine) {
  // Extra words keep `words` of precision when |f| has leading zeros.
  std::size_t n = words + 1;
  std::optional<BigReduction> red;
  for (int attempt = 0; attempt < 3; ++attempt) {
    red = Reduce(x, n);
    if (!red) return std::nullopt;
    std::size_t lead_words = 0;
    while (lead_words < n && red->u.word(lead_words + 1) == 0) ++lead_words;
    if (lead_words == 0 || n >= words + lead_words + 1) break;
    n = words + lead_words + 1;
  }
  const BigFixed r = Multiply(red->u, HalfPi(n));
  BigSinCos sc = TaylorSinCos(r);
  // As in the fast path: quadrant q of the signed r = f · π/2.
  const unsigned q = red->quadrant;
  const bool use_cos = cosine ? (q % 2 == 0) : (q % 2 == 1);
  bool negative;
  if (cosine) {
    negative = q == 1 ? !red->f_negative : q == 2 ? true : q == 3 ? red->f_negative : false;
  } else {
    negative = q == 0 ? red->f_negative : q == 2 ? !red->f_negative : q == 3;
    if (x.negative) negative = !negative;
  }
  return Round(negative, use_cos ? sc.cos : sc.sin, 0, sc.error, force);
}

/// 1/d for d in [1, 2]: a 128-bit seed, then Newton steps at full length.
BigFixed Reciprocal(const BigFixed& d) {
  const std::size_t n = d.fraction_words();
  const U128 dfix = {(d.word(0) << 63) | (d.word(1) >> 1),
                     (d.word(1) << 63) | (n >= 2 ? d.word(2) >> 1 : 0)};
  const U128 seed = detail::Reciprocal(dfix);
  BigFixed y(n);
  y.word(1) = seed.hi;
  if (n >= 2) y.word(2) = seed.lo;
  const BigFixed one = One(n);
  for (std::size_t bits = 100; bits < 64 * n + 128; bits *= 2) {
    const BigFixed p = Multiply(d, y);
    if (p < one) {
      BigFixed e = one;
      e -= p;
      y += Multiply(y, e);
    } else {
      BigFixed e = p;
      e -= one;
      y -= Multiply(y, e);
    }
  }
  return y;
}

}  // namespace

std::optional<long double> SlowSin(const ExtendedParts& x, std::size_t words, bool force) {
  return SlowSinOrCos(x, words, force, false);
}

std::optional<long double> SlowCos(const ExtendedParts& x, std::size_t words, bool force) {
  return SlowSinOrCos(x, words, force, true);
}

std::optional<long double> SlowArcTan(const ExtendedParts& q, std::size_t words, bool force) {
  const std::size_t n = words + 1;
  BigFixed t(n);
  const bool complement = q.exponent >= 0;
  if (complement) {
    BigFixed d(n);  // mantissa · 2^-63 in [1, 2)
    d.word(0) = q.mantissa >> 63;
    d.word(1) = q.mantissa << 1;
    t = Reciprocal(d);
    if (q.exponent >= static_cast<int>(64 * n)) {
      t = BigFixed(n);
    } else {
      t.ShiftRight(static_cast<unsigned>(q.exponent));
    }
  } else {
    t.word(1) = q.mantissa;  // q · 2^(-1 - exponent)
    t.ShiftRight(static_cast<unsigned>(-q.exponent - 1));
  }
  // Euler's series on y = t² / (1 + t²) ≤ 1/2.
  const BigFixed t2 = Multiply(t, t);
  BigFixed d2 = One(n);
  d2 += t2;
  const BigFixed inverse = Reciprocal(d2);
  const BigFixed y = Multiply(t2, inverse);
  BigFixed term = Multiply(t, inverse);
  BigFixed sum = term;
  std::uint64_t terms = 0;
  for (std::uint64_t k = 1; !term.IsZero(); ++k, ++terms) {
    term = Multiply(term, y);
    term.MultiplySmall(2 * k);
    term.DivideSmall(2 * k + 1);
    sum += term;
  }
  if (complement) {
    BigFixed half_pi = HalfPi(n);
    half_pi -= sum;
    sum = half_pi;
  }
  return Round(q.negative, sum, 0, (terms + 64) * (n + 4) * 8, force);
}

}  // namespace lkrva::numerics::detail
