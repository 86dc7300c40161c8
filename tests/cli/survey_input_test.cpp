// The parts of a survey file's preparation a command line does not show
// whole: the tie-in's six numbers, the column names, the warning limit and
// the order of the walk.
#include "cli/survey_input.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace lkrva::cli {
namespace {

std::string ErrorOf(const std::string& text) {
  try {
    ParseTieIn(text);
  } catch (const std::invalid_argument& e) {
    return e.what();
  }
  return "no error";
}

TEST(survey_input, tie_in_takes_six_numbers_and_names_a_bad_one) {
  const TieIn t = ParseTieIn("1200,1150.5,80.25,-20,35,120");
  EXPECT_EQ(t.JS, 1200);
  EXPECT_EQ(t.CZJS, 1150.5);
  EXPECT_EQ(t.X, 80.25);
  EXPECT_EQ(t.Y, -20);
  EXPECT_EQ(t.JXJ, 35);
  EXPECT_EQ(t.FWJ, 120);
  EXPECT_EQ(ErrorOf("1,2,3"), "--tie-in takes six numbers MD,CZJS,X,Y,JXJ,FWJ; \"1,2,3\" has 3");
  EXPECT_EQ(ErrorOf("1,2,3,4,x,6"), "--tie-in: \"x\" is not a number (the inclination)");
}

TEST(survey_input, file_columns_take_the_readings_and_pass_over_results) {
  const csv::ColumnNames c = ParseFileColumns("JS=Bit Depth,FWJ=Heading,CZJS=TVD");
  EXPECT_EQ(c.depth, "Bit Depth");
  EXPECT_EQ(c.inclination, "");
  EXPECT_EQ(c.azimuth, "Heading");
  EXPECT_THROW(ParseFileColumns("DEPTH=MD"), std::invalid_argument);
  EXPECT_THROW(ParseFileColumns("JS"), std::invalid_argument);
}

TEST(survey_input, warnings_stop_at_ten_of_a_kind_and_count_the_rest) {
  csv::SurveyFile survey;
  for (int i = 0; i < 12; ++i) {
    survey.rows.push_back({1000.0 - i, 1.0, 2.0});
    survey.lines.push_back(static_cast<std::size_t>(i + 2));
  }
  const std::vector<std::string> w = SurveyWarnings(survey, "s.csv", {});
  ASSERT_EQ(w.size(), 11u);
  EXPECT_EQ(w[0],
            "s.csv:3: depth 999 lies above the depth 1000 of line 2 before it; the survey is "
            "walked in ascending depth");
  EXPECT_EQ(w[10], "... and 1 more like it");
}

TEST(survey_input, rows_walk_by_depth_equal_depths_in_file_order_or_as_the_file_has_them) {
  csv::SurveyFile survey;
  survey.rows = {{300, 3.0, 30.0}, {100, 1.0, 10.0}, {300, 4.0, 40.0}, {200, std::nullopt, 20.0}};
  survey.lines = {2, 3, 4, 5};
  const PreparedSurvey by_depth = PrepareSurvey(survey, "s.csv", {}, nullptr);
  ASSERT_EQ(by_depth.lines, (std::vector<std::size_t>{3, 5, 2, 4}));
  EXPECT_EQ(*by_depth.rows[1].JXJ, 2);  // filled halfway between 1 and 3
  EXPECT_TRUE(by_depth.filled[1]);
  EXPECT_EQ(by_depth.stations.JSArray, (std::vector<double>{0, 100, 200, 300, 300}));
  WalkSettings file_order;
  file_order.file_order = true;
  file_order.tie_in = TieIn{50, 49, 1, 2, 3, 4};
  file_order.declination = -2;
  const PreparedSurvey as_filed = PrepareSurvey(survey, "s.csv", file_order, nullptr);
  EXPECT_EQ(as_filed.lines, (std::vector<std::size_t>{2, 3, 4, 5}));
  EXPECT_EQ(as_filed.stations.JSArray[0], 50);
  EXPECT_EQ(as_filed.stations.FWJArray[0], 2);  // the declination added to the tie-in's azimuth
  EXPECT_EQ(as_filed.start.CZJS, 49);
  EXPECT_THROW(PrepareSurvey(csv::SurveyFile{}, "s.csv", {}, nullptr), csv::SurveyFileError);
}

}  // namespace
}  // namespace lkrva::cli
