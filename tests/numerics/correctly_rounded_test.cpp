// The correctly rounded functions against MPFR, which rounds each result
// once from an exact evaluation: every result must be the same extended
// value, bit for bit.
#include "numerics/correctly_rounded.hpp"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "numerics/extended_parts.hpp"
#include "numerics/fast_paths.hpp"
#include "numerics/rounding.hpp"
#include "numerics/slow_paths.hpp"
#include "numerics/tables.hpp"

namespace lkrva::numerics {
namespace {

using MpfrFunction = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

/// MPFR's result at 64 bits, round to nearest, as an extended value.
long double Reference(MpfrFunction f, long double x) {
  mpfr_t a, r;
  mpfr_init2(a, 64);
  mpfr_init2(r, 64);
  mpfr_set_ld(a, x, MPFR_RNDN);
  f(r, a, MPFR_RNDN);
  const long double out = mpfr_get_ld(r, MPFR_RNDN);
  mpfr_clear(a);
  mpfr_clear(r);
  return out;
}

bool SameBits(long double a, long double b) {
  if (std::isnan(a) && std::isnan(b)) return true;
  unsigned char x[10], y[10];
  std::memcpy(x, &a, 10);
  std::memcpy(y, &b, 10);
  return std::memcmp(x, y, 10) == 0;
}

std::string Hex(long double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%La", v);
  return buf;
}

/// Compares all three functions with MPFR at x; returns the number of
/// mismatches and reports the first few.
int Check(long double x) {
  int bad = 0;
  auto one = [&](const char* name, long double got, MpfrFunction f) {
    const long double want = Reference(f, x);
    if (!SameBits(got, want)) {
      if (++bad <= 3)
        ADD_FAILURE() << name << "(" << Hex(x) << ") = " << Hex(got) << ", want " << Hex(want);
    }
  };
  one("Sin", Sin(x), mpfr_sin);
  one("Cos", Cos(x), mpfr_cos);
  one("ArcTan", ArcTan(x), mpfr_atan);
  const SinCosResult sc = SinCos(x);
  if (!SameBits(sc.sin, Sin(x)) || !SameBits(sc.cos, Cos(x))) {
    ++bad;
    ADD_FAILURE() << "SinCos(" << Hex(x) << ") differs from Sin and Cos";
  }
  return bad;
}

/// A random extended value with a random 64-bit significand and an exponent
/// uniform in [lo, hi], either sign.
long double RandomExtended(std::mt19937_64& rng, int lo, int hi) {
  std::uniform_int_distribution<int> exponent(lo, hi);
  const std::uint64_t mantissa = rng() | (std::uint64_t{1} << 63);
  return Compose(rng() & 1, exponent(rng), mantissa);
}

TEST(CorrectlyRounded, AgreesWithMpfrOnRandomArgumentsOfEverySize) {
  std::mt19937_64 rng(20261212);
  int bad = 0;
  // Dense where the trajectory formulas live, then the whole exponent range.
  for (int i = 0; i < 200000 && bad < 10; ++i) bad += Check(RandomExtended(rng, -32, 12));
  for (int i = 0; i < 20000 && bad < 10; ++i) bad += Check(RandomExtended(rng, 13, 200));
  for (int i = 0; i < 2000 && bad < 10; ++i) bad += Check(RandomExtended(rng, 200, 16383));
  EXPECT_EQ(bad, 0);
}

TEST(CorrectlyRounded, AgreesWithMpfrOnAnglesInDegrees) {
  // The arguments the trajectory formulas make: (θ / 180) · π for survey
  // angles, including the exact quarter turns where sines and cosines are
  // tiny, and (I1 + I2) · π / 360.
  constexpr long double kPi = 3.1415926535897932385L;
  int bad = 0;
  for (int k = -2000; k <= 2000 && bad < 10; ++k) {
    bad += Check(static_cast<long double>(k * 0.5) / 180 * kPi);
    bad += Check(static_cast<long double>(k * 0.001) / 180 * kPi);
    bad += Check(static_cast<long double>(k * 45.0) / 180 * kPi);
  }
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> degrees(-720, 720);
  for (int i = 0; i < 100000 && bad < 10; ++i) {
    const double a = degrees(rng), b = degrees(rng);
    bad += Check(static_cast<long double>(a) / 180 * kPi);
    bad += Check((static_cast<long double>(a) + b) * kPi / 360);
  }
  EXPECT_EQ(bad, 0);
}

TEST(CorrectlyRounded, AgreesWithMpfrNearMultiplesOfHalfPi) {
  // Where the reduced argument cancels most of its bits: the extended
  // values nearest k · π/2 and their neighbours.
  mpfr_t halfpi, kx;
  mpfr_init2(halfpi, 20000);
  mpfr_init2(kx, 20000);
  mpfr_const_pi(halfpi, MPFR_RNDN);
  mpfr_div_2ui(halfpi, halfpi, 1, MPFR_RNDN);
  int bad = 0;
  for (long k = 1; k < 20000 && bad < 10; k = k < 64 ? k + 1 : k * 3 / 2 + 1) {
    mpfr_mul_si(kx, halfpi, k, MPFR_RNDN);
    const long double x = mpfr_get_ld(kx, MPFR_RNDN);
    for (int step = -2; step <= 2; ++step) {
      long double y = x;
      for (int s = 0; s < std::abs(step); ++s) y = std::nextafter(y, step < 0 ? 0.0L : 1e30L);
      bad += Check(y);
      bad += Check(-y);
    }
  }
  mpfr_clear(halfpi);
  mpfr_clear(kx);
  EXPECT_EQ(bad, 0);
}

TEST(CorrectlyRounded, SpecialAndBoundaryArguments) {
  constexpr long double kInf = std::numeric_limits<long double>::infinity();
  const long double cases[] = {
      0x1p-32L, std::nextafter(0x1p-32L, 0.0L), 0x1p-33L, 0x1.0000000000000002p-32L, 1.0L,
      std::nextafter(1.0L, 0.0L), 0x1p-11L, std::nextafter(0x1p-11L, 0.0L), 0x1p64L, 0x1p63L,
      std::numeric_limits<long double>::max(), std::numeric_limits<long double>::min(),
      std::numeric_limits<long double>::denorm_min(), 1.7976931348623157e308L, 1e-300L,
      0.7853981633974483096L, 1.5707963267948966192L, 3.1415926535897932385L,
      // Powers of two: reciprocals and denominators of 1.
      2.0L, 0.5L, 4096.0L, 0x1p-10L, 0x1p40L, 1.0009765625L};
  int bad = 0;
  for (long double x : cases) {
    bad += Check(x);
    bad += Check(-x);
  }
  EXPECT_EQ(bad, 0);
  // Signed zeros and what is not a number.
  EXPECT_TRUE(SameBits(Sin(-0.0L), -0.0L));
  EXPECT_TRUE(SameBits(ArcTan(-0.0L), -0.0L));
  EXPECT_EQ(Cos(-0.0L), 1.0L);
  EXPECT_TRUE(std::isnan(Sin(kInf)));
  EXPECT_TRUE(std::isnan(Cos(-kInf)));
  EXPECT_TRUE(std::isnan(Sin(std::numeric_limits<long double>::quiet_NaN())));
  EXPECT_TRUE(SameBits(ArcTan(kInf), Reference(mpfr_atan, kInf)));
  EXPECT_TRUE(SameBits(ArcTan(-kInf), Reference(mpfr_atan, -kInf)));
}

TEST(CorrectlyRounded, SlowPathAloneAgreesWithMpfr) {
  // The slow path decides the rare hard cases; here it computes every
  // argument itself, at its lowest precision and forced to round.
  std::mt19937_64 rng(99);
  int bad = 0;
  for (int i = 0; i < 3000 && bad < 10; ++i) {
    const long double x = RandomExtended(rng, i % 3 == 0 ? -32 : -12, i % 5 == 0 ? 16000 : 20);
    const ExtendedParts p = Decompose(x);
    for (std::size_t words : {5u, 9u}) {
      const auto s = detail::SlowSin(p, words, true);
      const auto c = detail::SlowCos(p, words, true);
      const auto a = detail::SlowArcTan(p, words, true);
      if (s && !SameBits(*s, Reference(mpfr_sin, x)))
        ++bad, ADD_FAILURE() << "slow sin " << Hex(x) << " words " << words;
      if (c && !SameBits(*c, Reference(mpfr_cos, x)))
        ++bad, ADD_FAILURE() << "slow cos " << Hex(x) << " words " << words;
      if (a && !SameBits(*a, Reference(mpfr_atan, x)))
        ++bad, ADD_FAILURE() << "slow atan " << Hex(x) << " words " << words;
    }
  }
  EXPECT_EQ(bad, 0);
}

TEST(CorrectlyRounded, RoundingTestRefusesApproximationsNearAMidpoint) {
  // mant = 1.xxx with its rounding bits just at, above and below one half:
  // within the error bound the test must refuse, outside it decide.
  const std::uint64_t half = std::uint64_t{1} << 63;
  struct Case {
    std::uint64_t low;
    std::uint64_t error;
    bool decided;
  } cases[] = {{half, 1, false},
               {half + 5, 8, false},
               {half - 5, 8, false},
               {half + 9, 8, true},
               {half - 9, 8, true},
               {0, 1000, true},
               {~std::uint64_t{0}, 1000, true}};
  for (const Case& c : cases) {
    long double out = 0;
    const Approximation a{false, 0, U128{0xc000000000000000ULL, c.low}, c.error};
    EXPECT_EQ(RoundToExtended(a, out), c.decided) << c.low;
  }
  // Rounding up across a binade: 1.111…1|1 becomes 2.
  long double out = 0;
  ASSERT_TRUE(RoundToExtended({false, 0, U128{~std::uint64_t{0}, half + 100}, 1}, out));
  EXPECT_EQ(out, 2.0L);
}

TEST(CorrectlyRounded, TablesHoldTheirValuesToOneUnit) {
  mpfr_t v, scaled, diff;
  mpfr_inits2(400, v, scaled, diff, static_cast<mpfr_ptr>(nullptr));
  auto check = [&](U128 entry, const char* what, long j) {
    mpfr_set_ui(scaled, entry.hi, MPFR_RNDN);
    mpfr_mul_2ui(scaled, scaled, 64, MPFR_RNDN);
    mpfr_add_ui(scaled, scaled, entry.lo, MPFR_RNDN);
    mpfr_div_2ui(scaled, scaled, 128, MPFR_RNDN);
    mpfr_sub(diff, scaled, v, MPFR_RNDN);
    mpfr_mul_2ui(diff, diff, 128, MPFR_RNDN);
    EXPECT_LE(std::fabs(mpfr_get_d(diff, MPFR_RNDN)), 1.0) << what << " " << j;
  };
  for (long j = 0; j <= 512; j += 7) {
    mpfr_const_pi(v, MPFR_RNDN);
    mpfr_mul_si(v, v, j, MPFR_RNDN);
    mpfr_div_ui(v, v, 2048, MPFR_RNDN);
    mpfr_t angle;
    mpfr_init2(angle, 400);
    mpfr_set(angle, v, MPFR_RNDN);
    mpfr_sin(v, angle, MPFR_RNDN);
    check(tables::kSinTable[j], "sin", j);
    mpfr_cos(v, angle, MPFR_RNDN);
    check(tables::kCosTable[j], "cos", j);
    mpfr_clear(angle);
  }
  for (long j = 0; j <= 1024; j += 11) {
    mpfr_set_si(v, j, MPFR_RNDN);
    mpfr_div_ui(v, v, 1024, MPFR_RNDN);
    mpfr_atan(v, v, MPFR_RNDN);
    check(tables::kArcTanTable[j], "atan", j);
  }
  mpfr_clears(v, scaled, diff, static_cast<mpfr_ptr>(nullptr));
}

}  // namespace
}  // namespace lkrva::numerics
