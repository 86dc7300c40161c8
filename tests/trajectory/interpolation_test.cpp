#include "trajectory/interpolation.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace lkrva::trajectory {
namespace {

TEST(interpolation, between_two_neighbours) {
  const struct {
    const char* name;
    Neighbour upper, lower;
    double d, jxj, fwj;
  } cases[] = {
      {"plain", {100, 10, 40}, {200, 20, 60}, 150, 15, 50},
      {"shorter arc across north", {100, 10, 350}, {200, 20, 10}, 150, 15, 0},
      {"shorter arc the other way", {100, 10, 10}, {200, 20, 350}, 175, 17.5, 355},
      {"equal neighbours keep their value", {100, 7, 123}, {200, 7, 123}, 150, 7, 123},
      {"equal azimuths of 360 stay 360", {100, 1, 360}, {200, 2, 360}, 150, 1.5, 360},
      {"result brought into range", {100, 10, 359}, {200, 10, 3}, 190, 10, 2.6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Reading r = InterpolateBetween(c.d, c.upper, c.lower);
    EXPECT_NEAR(r.JXJ, c.jxj, 1e-12);
    EXPECT_NEAR(r.FWJ, c.fwj, 1e-12);
    EXPECT_GE(r.FWJ, 0);
  }
}

TEST(interpolation, one_or_no_neighbour) {
  const Neighbour n{100, 12, 34};
  const Reading only_upper = InterpolateBetween(150, n, std::nullopt);
  EXPECT_EQ(only_upper.JXJ, 12);
  EXPECT_EQ(only_upper.FWJ, 34);
  const Reading only_lower = InterpolateBetween(50, std::nullopt, n);
  EXPECT_EQ(only_lower.JXJ, 12);
  EXPECT_EQ(only_lower.FWJ, 34);
  const Reading none = InterpolateBetween(50, std::nullopt, std::nullopt);
  EXPECT_EQ(none.JXJ, 0);
  EXPECT_EQ(none.FWJ, 0);
}

TEST(fill, incomplete_rows_in_a_row_take_the_row_filled_above) {
  std::vector<PartialRecord> rows = {
      {100, 10, 40}, {150, std::nullopt, 45}, {200, 12, std::nullopt}, {250, 30, 60}};
  EXPECT_EQ(FillMissingReadings(rows), 2u);
  // 150 from 100 and 250; 200 from 150 (just completed) and 250.
  EXPECT_NEAR(*rows[1].JXJ, 10 + 20 * 50.0 / 150, 1e-12);
  EXPECT_NEAR(*rows[2].FWJ, 45 + (60 - 45) * 0.5, 1e-12);
  // The reading present in an incomplete row stays as measured, and the
  // rows below use it. (A filled row once took both readings interpolated,
  // its measured one lost; this test asserted that.)
  EXPECT_EQ(*rows[1].FWJ, 45);
  EXPECT_EQ(*rows[2].JXJ, 12);
}

TEST(fill, works_in_depth_order_whatever_the_row_order) {
  std::vector<PartialRecord> rows = {
      {300, 30, 30}, {200, std::nullopt, std::nullopt}, {100, 10, 10}};
  FillMissingReadings(rows);
  EXPECT_NEAR(*rows[1].JXJ, 20, 1e-12);
  EXPECT_NEAR(*rows[1].FWJ, 20, 1e-12);
}

TEST(fill, edges_of_the_survey_and_equal_depths) {
  std::vector<PartialRecord> rows = {{50, std::nullopt, std::nullopt},
                                     {100, 10, 40},
                                     {100, std::nullopt, std::nullopt},
                                     {200, std::nullopt, 5}};
  EXPECT_EQ(FillMissingReadings(rows), 3u);
  EXPECT_EQ(*rows[0].JXJ, 10);  // only a lower neighbour
  EXPECT_EQ(*rows[0].FWJ, 40);
  EXPECT_EQ(*rows[2].JXJ, 10);  // a complete row at the same depth lends its readings
  EXPECT_EQ(*rows[2].FWJ, 40);
  EXPECT_EQ(*rows[3].JXJ, 10);  // only an upper neighbour
  // Its measured azimuth stays (it was once replaced by the neighbour's 40).
  EXPECT_EQ(*rows[3].FWJ, 5);

  std::vector<PartialRecord> lonely = {{10, std::nullopt, 3}};
  FillMissingReadings(lonely);
  EXPECT_EQ(*lonely[0].JXJ, 0);
  EXPECT_EQ(*lonely[0].FWJ, 3);  // measured, kept (was 0 when both were filled)
}

TEST(fill, only_the_missing_reading_is_filled) {
  // Between 100 (10, 40) and 200 (20, 60), 150 interpolates to (15, 50).
  const struct {
    const char* name;
    std::optional<double> jxj, fwj;
    double want_jxj, want_fwj;
  } cases[] = {
      {"no azimuth", 12, std::nullopt, 12, 50},
      {"no inclination", std::nullopt, 33, 15, 33},
      {"neither", std::nullopt, std::nullopt, 15, 50},
      {"a measured zero stays", 0, std::nullopt, 0, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PartialRecord> rows = {{100, 10, 40}, {150, c.jxj, c.fwj}, {200, 20, 60}};
    EXPECT_EQ(FillMissingReadings(rows, [](double v) { return v + 0.0; }), 1u);
    EXPECT_NEAR(*rows[1].JXJ, c.want_jxj, 1e-12);
    EXPECT_NEAR(*rows[1].FWJ, c.want_fwj, 1e-12);
  }
}

TEST(fill, a_complete_row_at_the_same_depth_lends_its_readings_in_either_order) {
  // Interpolation alone would give (15, 30) at 150; the complete twin says
  // (18, 35), whether it comes before the incomplete row or after it.
  const std::vector<PartialRecord> complete_first = {{100, 10, 20},
                                                     {150, 18, 35},
                                                     {150, std::nullopt, std::nullopt},
                                                     {150, 7, std::nullopt},
                                                     {200, 20, 40}};
  const std::vector<PartialRecord> incomplete_first = {{100, 10, 20},
                                                       {150, std::nullopt, std::nullopt},
                                                       {150, 7, std::nullopt},
                                                       {150, 18, 35},
                                                       {200, 20, 40}};
  for (std::vector<PartialRecord> rows : {complete_first, incomplete_first}) {
    EXPECT_EQ(FillMissingReadings(rows), 2u);
    for (const PartialRecord& r : rows) {
      if (r.JS != 150) continue;
      EXPECT_EQ(*r.FWJ, 35);
      EXPECT_TRUE(*r.JXJ == 18 || *r.JXJ == 7) << *r.JXJ;  // 7 measured, kept
    }
  }
}

}  // namespace
}  // namespace lkrva::trajectory
