#include "trajectory/walker.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <stdexcept>
#include <vector>

#include "trajectory/accumulation.hpp"
#include "trajectory/extended.hpp"
#include "trajectory/increments.hpp"

namespace lkrva::trajectory {
namespace {

std::uint64_t Bits(double v) { return std::bit_cast<std::uint64_t>(v); }

/// A long survey that visits every shape and boundary: random steps, small
/// and exactly-0.01 changes, turns across north, zero-length and upward
/// segments, azimuths pushed past 360 and below 0 by a declination.
std::vector<SurveyRecord> RandomSurvey(std::size_t n, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<SurveyRecord> out;
  double js = 0, inc = 0, azi = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double pick = unit(rng);
    if (pick < 0.05) {
      // zero-length segment
    } else if (pick < 0.07) {
      js -= 5 * unit(rng);  // the depth goes back up
    } else {
      js += 30 * unit(rng);
    }
    const double shape = unit(rng);
    if (shape < 0.15) {
      inc += 0.005 * (unit(rng) - 0.5);  // small inclination change
    } else if (shape < 0.2) {
      inc += 0.01;
    } else {
      inc = 90 * unit(rng);
    }
    const double turn = unit(rng);
    if (turn < 0.15) {
      azi += 0.005 * (unit(rng) - 0.5);
    } else if (turn < 0.2) {
      azi = azi < 180 ? 355 + unit(rng) * 5 : 2 * unit(rng);  // across north
    } else {
      azi = 360 * unit(rng);
    }
    out.push_back({js, inc, azi});
  }
  return out;
}

TEST(walker, matches_the_plain_transcription_bit_for_bit) {
  for (double cpj : {0.0, -7.25, 4.5}) {
    const StationArrays s = LoadStations(RandomSurvey(400000, 20261211), cpj);
    TrajectoryTotals plain;
    TrajectoryWalker walk(s, 30);
    for (std::size_t k = 1; k <= s.last(); ++k) {
      const SegmentIncrements inc = ComputeIncrements(s, k);
      AdvanceStation(s, k, inc, 30, plain);
      const TrajectoryTotals& fast = walk.Advance();
      ASSERT_EQ(walk.station(), k);
      ASSERT_EQ(Bits(walk.increments().dCZJS), Bits(inc.dCZJS)) << "station " << k;
      ASSERT_EQ(Bits(walk.increments().dX), Bits(inc.dX)) << "station " << k;
      ASSERT_EQ(Bits(walk.increments().dY), Bits(inc.dY)) << "station " << k;
      ASSERT_EQ(Bits(fast.CZJS), Bits(plain.CZJS)) << "station " << k;
      ASSERT_EQ(Bits(fast.X), Bits(plain.X)) << "station " << k;
      ASSERT_EQ(Bits(fast.Y), Bits(plain.Y)) << "station " << k;
      ASSERT_EQ(Bits(fast.BHFW), Bits(plain.BHFW)) << "station " << k;
      ASSERT_EQ(Bits(fast.JYQL), Bits(plain.JYQL)) << "station " << k;
    }
  }
}

TEST(walker, combined_sine_and_cosine_equal_the_separate_ones) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> degrees(-720, 720);
  for (int i = 0; i < 100000; ++i) {
    const real x = Radians(degrees(rng));
    const SinCos sc = SinAndCos(x);
    ASSERT_EQ(sc.sin, Sin(x));
    ASSERT_EQ(sc.cos, Cos(x));
  }
  // Special angles, signed zero included.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(static_cast<double>(Sin(Radians(-0.0)))),
            std::bit_cast<std::uint64_t>(-0.0));
  EXPECT_EQ(Cos(Radians(0)), 1);
  EXPECT_EQ(static_cast<double>(Sin(Radians(90))), 1.0);
}

TEST(walker, refuses_to_walk_past_the_last_station) {
  const std::vector<SurveyRecord> records = {{100, 1, 1}};
  const StationArrays s = LoadStations(records, 0);
  TrajectoryWalker walk(s, 30);
  walk.Advance();
  EXPECT_THROW(walk.Advance(), std::out_of_range);
  StationArrays empty;
  TrajectoryWalker none(empty, 30);
  EXPECT_THROW(none.Advance(), std::out_of_range);
}

/// The first station of a full walk whose results are not all finite, and
/// which result; nothing when all are.
std::optional<NonFiniteStation> FirstNonFiniteByWalking(const StationArrays& s, double gtdjs) {
  TrajectoryWalker walk(s, gtdjs);
  while (walk.next() <= s.last()) {
    const TrajectoryTotals& t = walk.Advance();
    if (const char* q = FirstNonFiniteResult(t, ClosureDistance(t.X, t.Y))) {
      return NonFiniteStation{walk.station(), q};
    }
  }
  return std::nullopt;
}

TEST(non_finite_results, overflowing_surveys_name_their_first_station_and_result) {
  constexpr double big = 1.7e308;
  const struct {
    const char* name;
    std::vector<SurveyRecord> records;
    double cpj, gtdjs;
    std::size_t station;
    const char* quantity;
  } cases[] = {
      // The second segment is longer than the largest double.
      {"huge depth difference", {{-big, 0, 0}, {big, 0, 0}}, 0, 30, 2, "the vertical depth"},
      // North and east stay finite, the distance between them does not.
      {"huge depths, closure distance",
       {{-big, 90, 270}, {0, 90, 90}, {5e307, 90, 90}},
       0,
       30,
       3,
       "the closure distance"},
      // 30 / 5e-324 overflows.
      {"segment of the smallest length", {{0, 0, 0}, {5e-324, 10, 0}}, 0, 30, 2, "the curvature"},
      {"huge reference length", {{100, 0, 0}, {130, 40, 0}}, 0, big, 2, "the curvature"},
      {"inclination near the double limit", {{20, big, 0}}, 0, 30, 1, "the curvature"},
      {"azimuth near the double limit", {{10, 10, 0}, {11, 10, big}}, 0, 30, 2, "the curvature"},
      // The corrected azimuth itself overflows.
      {"declination near the double limit", {{100, 2, 1e308}}, big, 30, 1, "the north coordinate"},
      {"reference length NaN", {{100, 0, 0}, {130, 10, 0}}, 0, std::nan(""), 1, "the curvature"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const StationArrays s = LoadStations(c.records, c.cpj);
    EXPECT_FALSE(ResultsSurelyFinite(s, c.gtdjs));
    const std::optional<NonFiniteStation> bad = FirstNonFiniteStation(s, c.gtdjs);
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->station, c.station);
    EXPECT_STREQ(bad->quantity, c.quantity);
    // The plain transcription overflows at the same station.
    TrajectoryTotals t;
    for (std::size_t k = 1; k <= c.station; ++k) {
      AdvanceStation(s, k, ComputeIncrements(s, k), c.gtdjs, t);
      const char* q = FirstNonFiniteResult(t, ClosureDistance(t.X, t.Y));
      if (k < c.station) {
        EXPECT_EQ(q, nullptr) << k;
      } else {
        EXPECT_STREQ(q, c.quantity);
      }
    }
  }
}

TEST(non_finite_results, extreme_surveys_with_finite_results_are_walked_and_pass) {
  const struct {
    const char* name;
    std::vector<SurveyRecord> records;
    double gtdjs;
  } cases[] = {
      {"vertical to the double limit", {{1.7e308, 0, 0}}, 30},
      {"deep and bending", {{1e300, 0, 0}, {1.5e300, 45, 45}}, 30},
      {"huge reference length, no bend", {{100, 5, 5}, {130, 5, 5}}, 1e308},
      {"angles beyond the bounds", {{100, 2e9, 3e12}, {130, 2e9 + 1, 3e12}}, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const StationArrays s = LoadStations(c.records, 0);
    EXPECT_FALSE(ResultsSurelyFinite(s, c.gtdjs));  // so the stations are walked
    EXPECT_FALSE(FirstNonFiniteStation(s, c.gtdjs));
  }
}

// The bounds of ResultsSurelyFinite are a proof, not a guess: across surveys
// on both sides of every bound (segment lengths up to 10^300 and down to
// the smallest double, angles around 10^9 degrees, reference lengths up to
// 10^308) no survey they clear has a result that is not finite, and
// FirstNonFiniteStation always names what a full walk finds.
TEST(non_finite_results, surveys_the_bounds_clear_never_overflow) {
  std::mt19937_64 rng(1712);
  std::uniform_real_distribution<double> unit(0, 1);
  auto magnitude = [&](double lowest_exponent, double highest_exponent) {
    return std::pow(10.0, lowest_exponent + (highest_exponent - lowest_exponent) * unit(rng));
  };
  auto sign = [&] { return unit(rng) < 0.3 ? -1.0 : 1.0; };
  int cleared = 0, overflowing = 0;
  for (int survey = 0; survey < 4000; ++survey) {
    const double step_top = unit(rng) < 0.5 ? 300 : 3;
    const double angle_top = unit(rng) < 0.5 ? 9.5 : 2.5;
    std::vector<SurveyRecord> records;
    double js = 0;
    for (int i = 0; i < 6; ++i) {
      const double pick = unit(rng);
      if (pick < 0.15) {
        // a segment of length 0
      } else if (pick < 0.3) {
        js += sign() * magnitude(-323, -300);  // the shortest lengths
      } else {
        js += sign() * magnitude(-2, step_top);
      }
      records.push_back({js, sign() * magnitude(-3, angle_top), sign() * magnitude(-3, angle_top)});
    }
    const double gtdjs = unit(rng) < 0.5 ? 30 : magnitude(-3, 308);
    const StationArrays s = LoadStations(records, unit(rng) < 0.5 ? 0 : -2.5);
    const std::optional<NonFiniteStation> walked = FirstNonFiniteByWalking(s, gtdjs);
    const std::optional<NonFiniteStation> found = FirstNonFiniteStation(s, gtdjs);
    ASSERT_EQ(found.has_value(), walked.has_value()) << survey;
    if (walked) {
      ++overflowing;
      EXPECT_EQ(found->station, walked->station) << survey;
      EXPECT_STREQ(found->quantity, walked->quantity) << survey;
    }
    if (ResultsSurelyFinite(s, gtdjs)) {
      ++cleared;
      ASSERT_FALSE(walked) << survey << ": station " << walked->station << ", " << walked->quantity;
    }
  }
  // Both sides were exercised.
  EXPECT_GT(cleared, 400);
  EXPECT_GT(overflowing, 400);
}

TEST(non_finite_results, a_real_survey_is_cleared_without_a_walk) {
  for (double cpj : {0.0, -7.25}) {
    const StationArrays s = LoadStations(RandomSurvey(100000, 77), cpj);
    EXPECT_TRUE(ResultsSurelyFinite(s, 30));
    EXPECT_TRUE(ResultsSurelyFinite(s, 1e6));
    EXPECT_FALSE(FirstNonFiniteStation(s, 30));
  }
}

}  // namespace
}  // namespace lkrva::trajectory
