// Minimum curvature, positions between stations and tie-ins.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "trajectory/depth_positions.hpp"
#include "trajectory/minimum_curvature.hpp"
#include "trajectory/vertical_section.hpp"
#include "trajectory/walker.hpp"

namespace lkrva::trajectory {
namespace {

std::uint64_t Bits(double v) { return std::bit_cast<std::uint64_t>(v); }

StationArrays Arrays(const std::vector<std::vector<double>>& rows) {
  StationArrays s;
  for (const auto& r : rows) {
    s.JSArray.push_back(r[0]);
    s.JXJArray.push_back(r[1]);
    s.FWJArray.push_back(r[2]);
  }
  return s;
}

std::vector<TrajectoryTotals> Walk(const StationArrays& s, double gtdjs, SurveyMethod method,
                                   const TrajectoryTotals& start = {}) {
  TrajectoryWalker walk(s, gtdjs, method, start);
  std::vector<TrajectoryTotals> out{walk.totals()};
  while (walk.next() <= s.last()) out.push_back(walk.Advance());
  return out;
}

// The worked example of Lapeyrouse, "Formulas and Calculations for Drilling,
// Production and Workover" (2nd ed.), minimum-curvature method: from 3500 ft,
// 15°, 20° to 3600 ft, 25°, 45°: dogleg 12.95° (0.22605 rad), ratio factor
// 1.00408, north 27.22 ft, east 19.45 ft, vertical 94.01 ft. The printed
// ratio factor is a slip: (2/β)·tan(β/2) at β = 0.22605 is 1.00428, and the
// printed positions follow from that value.
TEST(minimum_curvature, reproduces_the_published_worked_example) {
  const StationArrays s = Arrays({{3500, 15, 20}, {3600, 25, 45}});
  double severity = 0;
  const SegmentIncrements inc = ComputeMinimumCurvatureIncrements(s, 1, 100, &severity);
  EXPECT_NEAR(inc.dX, 27.22, 0.005);
  EXPECT_NEAR(inc.dY, 19.45, 0.005);
  EXPECT_NEAR(inc.dCZJS, 94.01, 0.005);
  EXPECT_NEAR(severity, 12.95, 0.005);  // degrees per 100 ft over a 100 ft course
  const SinCos I1 = SinAndCos(Radians(15)), A1 = SinAndCos(Radians(20));
  const SinCos I2 = SinAndCos(Radians(25)), A2 = SinAndCos(Radians(45));
  const Dogleg d =
      DoglegBetween({I1.sin, I1.cos, A1.sin, A1.cos}, {I2.sin, I2.cos, A2.sin, A2.cos});
  EXPECT_NEAR(static_cast<double>(d.beta), 0.22605, 0.000005);
  EXPECT_NEAR(static_cast<double>(d.ratio_factor), 1.00428, 0.000005);
}

TEST(minimum_curvature, a_straight_segment_is_the_tangent_times_its_length) {
  const StationArrays s = Arrays({{0, 30, 60}, {100, 30, 60}});
  const SegmentIncrements inc = ComputeMinimumCurvatureIncrements(s, 1, 30);
  EXPECT_DOUBLE_EQ(inc.dCZJS, 100 * std::cos(M_PI / 6));
  EXPECT_DOUBLE_EQ(inc.dX, 100 * 0.5 * 0.5);
  EXPECT_DOUBLE_EQ(inc.dY, 100 * 0.5 * std::sqrt(3.0) / 2);
  // Opposite directions have no arc: the ratio factor grows without bound.
  const SinCos up = SinAndCos(Radians(180));
  EXPECT_GT(DoglegBetween({0, 1, 0, 1}, {up.sin, up.cos, 0, 1}).ratio_factor, 1e15);
}

TEST(minimum_curvature, walker_gives_the_plain_transcription_bit_for_bit) {
  std::mt19937_64 rng(18);
  std::uniform_real_distribution<double> unit(0, 1);
  StationArrays s = Arrays({{0, 0, 0}});
  for (int i = 0; i < 20000; ++i) {
    s.JSArray.push_back(s.JSArray.back() + (unit(rng) < 0.05 ? 0 : 30 * unit(rng)));
    s.JXJArray.push_back(unit(rng) < 0.1 ? s.JXJArray.back() : 120 * unit(rng));
    s.FWJArray.push_back(unit(rng) < 0.1 ? s.FWJArray.back() : 720 * unit(rng) - 360);
  }
  const std::vector<TrajectoryTotals> walked = Walk(s, 30, SurveyMethod::kMinimumCurvature);
  TrajectoryTotals plain;
  for (std::size_t k = 1; k <= s.last(); ++k) {
    double severity = 0;
    const SegmentIncrements inc = ComputeMinimumCurvatureIncrements(s, k, 30, &severity);
    plain.CZJS = static_cast<double>(static_cast<real>(plain.CZJS) + inc.dCZJS);
    plain.X = static_cast<double>(static_cast<real>(plain.X) + inc.dX);
    plain.Y = static_cast<double>(static_cast<real>(plain.Y) + inc.dY);
    ASSERT_EQ(Bits(walked[k].CZJS), Bits(plain.CZJS)) << "station " << k;
    ASSERT_EQ(Bits(walked[k].X), Bits(plain.X)) << "station " << k;
    ASSERT_EQ(Bits(walked[k].Y), Bits(plain.Y)) << "station " << k;
    ASSERT_EQ(Bits(walked[k].JYQL), Bits(severity)) << "station " << k;
    ASSERT_EQ(Bits(walked[k].BHFW), Bits(ClosureAzimuth(plain.X, plain.Y))) << "station " << k;
  }
}

/// One survey of golden/minimum-curvature.txt.
struct ReferenceSurvey {
  std::string name;
  double cpj = 0, gtdjs = 30;
  std::vector<SurveyRecord> records;
  std::vector<std::vector<double>> stations;  // JS CZJS X Y JYQL
};

std::vector<ReferenceSurvey> ReadReference() {
  std::ifstream in(std::string(LKRVA_GOLDEN_DIR) + "/minimum-curvature.txt");
  std::vector<ReferenceSurvey> out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "survey") {
      out.emplace_back();
      words >> out.back().name;
    } else if (word == "cpj") {
      words >> out.back().cpj;
    } else if (word == "gtdjs") {
      words >> out.back().gtdjs;
    } else if (word == "record") {
      SurveyRecord r{};
      words >> r.JS >> r.JXJ >> r.FWJ;
      out.back().records.push_back(r);
    } else if (word == "station") {
      std::vector<double> v(5);
      for (double& x : v) words >> x;
      out.back().stations.push_back(v);
    }
  }
  return out;
}

// Against the mpmath evaluation of the textbook formulas
// (minimum_curvature_reference.py): within 1e-12 of the larger of the
// value and the measured depth, on real surveys and on awkward segments.
TEST(minimum_curvature, agrees_with_the_independent_reference) {
  const std::vector<ReferenceSurvey> surveys = ReadReference();
  ASSERT_GE(surveys.size(), 5u);
  double worst = 0;
  for (const ReferenceSurvey& r : surveys) {
    const StationArrays s = LoadStations(r.records, r.cpj);
    const std::vector<TrajectoryTotals> t = Walk(s, r.gtdjs, SurveyMethod::kMinimumCurvature);
    ASSERT_EQ(t.size(), r.stations.size() + 1) << r.name;
    for (std::size_t k = 1; k < t.size(); ++k) {
      const std::vector<double>& ref = r.stations[k - 1];
      const double got[] = {t[k].CZJS, t[k].X, t[k].Y, t[k].JYQL};
      for (int i = 0; i < 4; ++i) {
        const double scale = std::max({1.0, std::fabs(ref[0]), std::fabs(ref[i + 1])});
        const double error = std::fabs(got[i] - ref[i + 1]) / scale;
        worst = std::max(worst, error);
        EXPECT_LE(error, 1e-12) << r.name << " station " << k << " value " << i << ": " << got[i]
                                << " against " << ref[i + 1];
      }
    }
  }
  std::printf("largest relative difference from the reference: %.3g\n", worst);
}

// A quarter circle in the vertical plane north: radius R = L/(π/2).
TEST(depth_positions, midpoint_of_a_quarter_circle_on_both_methods) {
  const double L = 300;
  const StationArrays s = Arrays({{1000, 0, 0}, {1000 + L, 90, 0}});
  const double R = L / (M_PI / 2);
  for (SurveyMethod m : {SurveyMethod::kRadiusOfCurvature, SurveyMethod::kMinimumCurvature}) {
    const std::vector<TrajectoryTotals> t = Walk(s, 30, m, {1000, 0, 0, 0, 0});
    const TrajectoryPoint p = PointAtDepth({s, t, m, 30}, 1000 + L / 2);
    EXPECT_NEAR(p.JXJ, 45, 1e-9) << SurveyMethodName(m);
    EXPECT_NEAR(p.totals.CZJS, 1000 + R * std::sin(M_PI / 4), 1e-9) << SurveyMethodName(m);
    EXPECT_NEAR(p.totals.X, R * (1 - std::cos(M_PI / 4)), 1e-9) << SurveyMethodName(m);
    EXPECT_NEAR(p.totals.Y, 0, 1e-9) << SurveyMethodName(m);
    EXPECT_NEAR(p.totals.JYQL, 90.0 / L * 30, 1e-9) << SurveyMethodName(m);
  }
}

// A point found on the curve, made a station of its own, leaves every
// station below where it was: the interpolation follows the method's curve.
TEST(depth_positions, a_station_inserted_on_the_curve_changes_nothing_below) {
  const StationArrays s = Arrays({{0, 0, 0}, {500, 12, 350}, {800, 35, 20}, {1100, 60, 95}});
  for (SurveyMethod m : {SurveyMethod::kRadiusOfCurvature, SurveyMethod::kMinimumCurvature}) {
    const std::vector<TrajectoryTotals> t = Walk(s, 30, m);
    for (double md : {650.0, 1001.5}) {
      const TrajectoryPoint p = PointAtDepth({s, t, m, 30}, md);
      StationArrays more = s;
      const std::size_t at = md < 800 ? 2 : 3;
      more.JSArray.insert(more.JSArray.begin() + at, md);
      more.JXJArray.insert(more.JXJArray.begin() + at, p.JXJ);
      more.FWJArray.insert(more.FWJArray.begin() + at, p.FWJ);
      const std::vector<TrajectoryTotals> t2 = Walk(more, 30, m);
      EXPECT_NEAR(t2[at].CZJS, p.totals.CZJS, 1e-9);
      EXPECT_NEAR(t2.back().CZJS, t.back().CZJS, 1e-6) << SurveyMethodName(m) << " " << md;
      EXPECT_NEAR(t2.back().X, t.back().X, 1e-6) << SurveyMethodName(m) << " " << md;
      EXPECT_NEAR(t2.back().Y, t.back().Y, 1e-6) << SurveyMethodName(m) << " " << md;
    }
    // At a station's depth: the station itself, bit for bit.
    const TrajectoryPoint at_station = PointAtDepth({s, t, m, 30}, 800);
    EXPECT_EQ(Bits(at_station.totals.X), Bits(t[2].X));
    EXPECT_THROW(PointAtDepth({s, t, m, 30}, 1100.5), std::out_of_range);
    EXPECT_THROW(PointAtDepth({s, t, m, 30}, -1), std::out_of_range);
    // At a vertical depth: the point whose vertical depth it is.
    const TrajectoryPoint by_tvd = PointAtVerticalDepth({s, t, m, 30}, 700);
    EXPECT_NEAR(by_tvd.totals.CZJS, 700, 1e-9);
    EXPECT_NEAR(PointAtDepth({s, t, m, 30}, by_tvd.JS).totals.X, by_tvd.totals.X, 1e-12);
    EXPECT_THROW(PointAtVerticalDepth({s, t, m, 30}, 5000), std::out_of_range);
  }
}

// A survey cut at a station and continued from that station's results gives
// the same bits below it as the whole survey.
TEST(tie_in, continuing_from_a_station_gives_the_whole_surveys_bits) {
  const std::vector<SurveyRecord> records = {
      {100, 1, 10}, {400, 8, 355}, {700, 20, 15}, {1000, 33, 40}, {1300, 47, 42}};
  for (SurveyMethod m : {SurveyMethod::kRadiusOfCurvature, SurveyMethod::kMinimumCurvature}) {
    const StationArrays whole = LoadStations(records, -2.5);
    const std::vector<TrajectoryTotals> t = Walk(whole, 30, m);
    for (std::size_t cut = 1; cut < records.size(); ++cut) {
      StationArrays part =
          LoadStations(std::vector<SurveyRecord>(records.begin() + cut, records.end()), -2.5);
      part.JSArray[0] = whole.JSArray[cut];
      part.JXJArray[0] = whole.JXJArray[cut];
      part.FWJArray[0] = whole.FWJArray[cut];
      const std::vector<TrajectoryTotals> t2 = Walk(part, 30, m, t[cut]);
      for (std::size_t k = 1; k < t2.size(); ++k) {
        ASSERT_EQ(Bits(t2[k].CZJS), Bits(t[cut + k].CZJS)) << SurveyMethodName(m) << cut;
        ASSERT_EQ(Bits(t2[k].X), Bits(t[cut + k].X)) << SurveyMethodName(m) << cut;
        ASSERT_EQ(Bits(t2[k].Y), Bits(t[cut + k].Y)) << SurveyMethodName(m) << cut;
        ASSERT_EQ(Bits(t2[k].JYQL), Bits(t[cut + k].JYQL)) << SurveyMethodName(m) << cut;
      }
    }
  }
}

TEST(vertical_section, projects_on_the_azimuth) {
  EXPECT_DOUBLE_EQ(VerticalSection(3, 4, ClosureAzimuth(3, 4)), 5);
  EXPECT_DOUBLE_EQ(VerticalSection(3, 4, 0), 3);
  EXPECT_DOUBLE_EQ(VerticalSection(3, 4, 90), 4);
  EXPECT_DOUBLE_EQ(VerticalSection(3, 4, 180), -3);
}

TEST(survey_method, names) {
  EXPECT_EQ(ParseSurveyMethod("MC"), SurveyMethod::kMinimumCurvature);
  EXPECT_EQ(ParseSurveyMethod("radius-of-curvature"), SurveyMethod::kRadiusOfCurvature);
  EXPECT_FALSE(ParseSurveyMethod("tangential"));
}

}  // namespace
}  // namespace lkrva::trajectory
