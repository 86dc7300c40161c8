/*
 * Tests the trajectory accumulation: the closure azimuth and distance of a north/east pair, the
 * running totals built station by station, segment curvature and its azimuth-change rule, and the
 * naming of non-finite results. Pair builds two stations directly, while Walk passes every station
 * after the first through ComputeIncrements and AdvanceStation with one shared TrajectoryTotals.
 * The expected values are fixed worked numbers.
 */
#include "trajectory/accumulation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "trajectory/increments.hpp"

namespace lkrva::trajectory {
namespace {

// Builds the arrays without LoadStations, so no declination is applied; index 1 is the segment's
// lower end, read together with index 0.
StationArrays Pair(double js1, double i1, double a1, double js2, double i2, double a2) {
  StationArrays s;
  s.JSArray = {js1, js2};
  s.JXJArray = {i1, i2};
  s.FWJArray = {a1, a2};
  return s;
}

/// Walks every station with the plain transcription and returns the totals.
std::vector<TrajectoryTotals> Walk(const StationArrays& s, double gtdjs) {
  std::vector<TrajectoryTotals> out;
  TrajectoryTotals t;
  // Station 0 only anchors the first segment, so the loop starts at 1 and out gets one entry fewer
  // than s has stations; t carries over, so out[k-1] holds the totals after station k.
  for (std::size_t k = 1; k < s.size(); ++k) {
    AdvanceStation(s, k, ComputeIncrements(s, k), gtdjs, t);
    out.push_back(t);
  }
  return out;
}

// Azimuths run from north (X) toward east (Y): (5, 0) gives 0 and (0, 5) gives 90. The origin
// gives 0 rather than an undefined angle.
TEST(closure, azimuth_in_every_quadrant_and_on_every_axis) {
  const struct {
    double x, y, bhfw;
  } cases[] = {{1, 1, 45},   {1, -1, 315}, {-1, 1, 135}, {-1, -1, 225}, {5, 0, 0},
               {-5, 0, 180}, {0, 5, 90},   {0, -5, 270}, {0, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_NEAR(ClosureAzimuth(c.x, c.y), c.bhfw, 1e-12) << c.x << "," << c.y;
  }
  // Signed zeros compare equal to zero.
  EXPECT_EQ(ClosureAzimuth(-0.0, -0.0), 0);
  EXPECT_EQ(ClosureAzimuth(-0.0, 5), 90);
  EXPECT_EQ(ClosureAzimuth(5, -0.0), 0);
}

TEST(closure, distance) {
  EXPECT_EQ(ClosureDistance(3, 4), 5);
  EXPECT_EQ(ClosureDistance(0, 0), 0);
  EXPECT_EQ(ClosureDistance(-3, -4), 5);
}

// The first record has zero inclination, so t[0] is straight down to depth 100; the later records
// build to 10 and 20 degrees while turning to 45 and 60.
TEST(accumulation, worked_three_station_survey) {
  const std::vector<SurveyRecord> records = {{100, 0, 0}, {200, 10, 45}, {300, 20, 60}};
  const std::vector<TrajectoryTotals> t = Walk(LoadStations(records, 0), 30);
  constexpr double kTol = 1e-6;
  EXPECT_EQ(t[0].CZJS, 100);
  EXPECT_EQ(t[0].X, 0);
  EXPECT_EQ(t[0].Y, 0);
  EXPECT_EQ(t[0].BHFW, 0);
  EXPECT_EQ(t[0].JYQL, 0);
  EXPECT_NEAR(t[1].CZJS, 199.493077, kTol);
  EXPECT_NEAR(t[1].X, 7.836818, kTol);
  EXPECT_NEAR(t[1].Y, 3.246116, kTol);
  EXPECT_NEAR(t[1].BHFW, 22.5, kTol);
  EXPECT_NEAR(ClosureDistance(t[1].X, t[1].Y), 8.482511, kTol);
  EXPECT_NEAR(t[1].JYQL, 3.222483, kTol);
  EXPECT_NEAR(t[2].CZJS, 295.963107, kTol);
  EXPECT_NEAR(t[2].X, 23.527833, kTol);
  EXPECT_NEAR(t[2].Y, 23.695045, kTol);
  EXPECT_NEAR(t[2].BHFW, 45.202878, kTol);
  EXPECT_NEAR(ClosureDistance(t[2].X, t[2].Y), 33.391827, kTol);
  EXPECT_NEAR(t[2].JYQL, 3.218151, kTol);
}

TEST(accumulation, vertical_hole_stays_on_the_axis) {
  const std::vector<SurveyRecord> records = {{100, 0, 0}, {250, 0, 0}, {400, 0, 0}};
  // Declination 7 rotates every azimuth, but with zero inclination there is no horizontal step, so
  // the coordinates, azimuth and curvature stay zero in every row.
  for (const TrajectoryTotals& t : Walk(LoadStations(records, 7), 30)) {
    EXPECT_EQ(t.X, 0);
    EXPECT_EQ(t.Y, 0);
    EXPECT_EQ(t.BHFW, 0);
    EXPECT_EQ(t.JYQL, 0);
  }
  EXPECT_EQ(Walk(LoadStations(records, 0), 30).back().CZJS, 400);
}

TEST(accumulation, declination_keeps_a_straight_hole_on_its_heading) {
  // One record (100, 2, 30) with declination −3.5: the hole heads 26.5.
  const std::vector<SurveyRecord> records = {{100, 2, 30}};
  const TrajectoryTotals t = Walk(LoadStations(records, -3.5), 30).back();
  EXPECT_NEAR(t.BHFW, 26.5, 1e-12);
  // From station 0, at depth 0 with inclination 0, to 2 degrees over 100 of depth, scaled to the
  // reference 30: 2 × 30 / 100 = 0.6.
  EXPECT_NEAR(t.JYQL, 2.0 * 30 / 100, 1e-15);
}

// Each segment runs from depth 1000 to 1030. For "turn", 6 degrees of azimuth at inclination 30
// gives 6 × sin 30 = 3 per 30. Across north, the change counts 20 rather than 340.
TEST(curvature, worked_segments) {
  const struct {
    const char* name;
    double i1, a1, i2, a2, gtdjs, delta_a, jyql, tol;
  } cases[] = {
      {"turn", 30, 10, 30, 16, 30, 6, 3, 1e-12},
      {"build", 30, 10, 33, 10, 30, 0, 3, 1e-12},
      {"turn per 25", 30, 10, 30, 16, 25, 6, 2.5, 1e-12},
      {"build per 25", 30, 10, 33, 10, 25, 0, 2.5, 1e-12},
      {"across north", 30, 350, 32, 10, 30, 20, 10.493126, 1e-6},
      {"across north backwards", 30, 10, 32, 350, 30, 20, 10.493126, 1e-6},
      {"no wrap between 100 and 300", 30, 100, 32, 300, 30, 200, 103.027029, 1e-6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const StationArrays s = Pair(1000, c.i1, c.a1, 1030, c.i2, c.a2);
    EXPECT_EQ(CurvatureAzimuthChange(c.a1, c.a2), c.delta_a);
    EXPECT_NEAR(SegmentCurvature(s, 1, 30, c.gtdjs), c.jyql, c.tol);
  }
}

// These rows pin the exact rule. 270 to 10 gives −260, not a wrapped 100, while 271 to 89 gives
// 360 − 182 = 178. A negative first azimuth is accepted as it stands.
TEST(curvature, azimuth_change_rows_are_strict) {
  EXPECT_EQ(CurvatureAzimuthChange(270, 10), -260);
  EXPECT_EQ(CurvatureAzimuthChange(90, 300), 210);
  EXPECT_EQ(CurvatureAzimuthChange(271, 89), 360 - 182);
  EXPECT_EQ(CurvatureAzimuthChange(-3.5, 300), 360 - 303.5);
}

TEST(curvature, zero_length_negative_length_and_zero_reference) {
  const StationArrays s = Pair(1000, 30, 100, 1000, 32, 300);
  // A zero length, a zero reference length, and a negative length (which gives a negative result)
  // are each checked separately.
  EXPECT_EQ(SegmentCurvature(s, 1, 0, 30), 0);
  EXPECT_LT(SegmentCurvature(Pair(1030, 30, 10, 1000, 33, 10), 1, -30, 30), 0);
  EXPECT_EQ(SegmentCurvature(Pair(1000, 30, 10, 1030, 33, 10), 1, 30, 0), 0);
  // A zero-length segment leaves the totals where they were.
  StationArrays three;
  // Stations 1 and 2 share depth 100, so the second segment has zero length despite its changes of
  // inclination and azimuth.
  three.JSArray = {0, 100, 100};
  three.JXJArray = {0, 10, 20};
  three.FWJArray = {45, 45, 200};
  const std::vector<TrajectoryTotals> t = Walk(three, 30);
  EXPECT_EQ(t[1].CZJS, t[0].CZJS);
  EXPECT_EQ(t[1].X, t[0].X);
  EXPECT_EQ(t[1].Y, t[0].Y);
  EXPECT_EQ(t[1].BHFW, t[0].BHFW);
  EXPECT_EQ(t[1].JYQL, 0);
}

TEST(non_finite_results, first_of_the_six_in_order_is_named) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  const double nan = std::nan("");
  // The order checked is vertical depth, north, east, closure azimuth, closure distance (passed
  // separately as BHJ) and curvature. A nullptr result means all six are finite.
  const TrajectoryTotals finite{100, 1, 2, 63.4, 0.5};
  EXPECT_EQ(FirstNonFiniteResult(finite, 2.236), nullptr);
  const struct {
    TrajectoryTotals totals;
    double BHJ;
    const char* named;
  } cases[] = {
      {{inf, 1, 2, 63.4, 0.5}, 2.236, "the vertical depth"},
      {{100, -inf, 2, 63.4, 0.5}, 2.236, "the north coordinate"},
      {{100, 1, nan, 63.4, 0.5}, 2.236, "the east coordinate"},
      {{100, 1, 2, nan, 0.5}, 2.236, "the closure azimuth"},
      {{100, 1, 2, 63.4, 0.5}, inf, "the closure distance"},
      {{100, 1, 2, 63.4, -inf}, 2.236, "the curvature"},
      // Several at once: the first in the order of the columns.
      {{100, nan, nan, nan, 0.5}, nan, "the north coordinate"},
      {{100, 1, 2, 63.4, nan}, inf, "the closure distance"},
  };
  for (const auto& c : cases) EXPECT_STREQ(FirstNonFiniteResult(c.totals, c.BHJ), c.named);
}

TEST(non_finite_results, the_failure_names_station_depth_and_result) {
  const NonFiniteResult at_depth(17, "1.7E308", "the vertical depth");
  EXPECT_STREQ(at_depth.what(),
               "station 17 at depth 1.7E308: the vertical depth is not a finite number");
  EXPECT_EQ(at_depth.station(), 17u);
  EXPECT_STREQ(at_depth.quantity(), "the vertical depth");
  // An empty depth text switches the message to saying that the station's depth itself is not
  // finite.
  const NonFiniteResult no_depth(3, "", "the curvature");
  EXPECT_STREQ(
      no_depth.what(),
      "station 3, whose depth is not a finite number: the curvature is not a finite number");
}

}  // namespace
}  // namespace lkrva::trajectory
