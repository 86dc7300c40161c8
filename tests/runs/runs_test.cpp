#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pinyin_parameters.hpp"
#include "recording_ui.hpp"
#include "run_module.hpp"
#include "runs/single_depth_run.hpp"
#include "runs/whole_table_run.hpp"
#include "survey_db.hpp"
#include "text/number_text.hpp"
#include "trajectory/accumulation.hpp"
#include "trajectory/increments.hpp"
#include "trajectory/stations.hpp"

namespace lkrva::runs {
namespace {

using testing::Module;
using testing::RecordingUi;
using testing::Row;
using testing::SurveyDb;

params::ParameterSet PinyinParameters(const SurveyDb& db, double cpj = 0) {
  return testing::PinyinParameters(db.ConnectionString(), "survey", cpj);
}

TEST(whole_table_run, writes_every_station_and_counts_them) {
  SurveyDb db("worked");
  db.Add(100, 0, 0);
  db.Add(200, 10, 45);
  db.Add(300, 20, 60);
  Module m(PinyinParameters(db));
  m.Table();
  EXPECT_TRUE(m.ui.messages.empty());
  ASSERT_EQ(m.ui.progress.size(), 1u);
  EXPECT_EQ(m.ui.progress[0].maximum, 3);
  EXPECT_EQ(m.ui.progress[0].steps, 3);
  EXPECT_EQ(m.ui.progress[0].finished, "计算完毕！");
  EXPECT_TRUE(m.ui.progress[0].closed);
  EXPECT_EQ(m.stations.size(), 0u);

  const std::vector<Row> rows = db.Rows();
  EXPECT_EQ(*rows[0].CZJS, 100);
  EXPECT_EQ(*rows[0].BHFW, 0);
  EXPECT_NEAR(*rows[1].CZJS, 199.493077, 1e-6);
  EXPECT_NEAR(*rows[1].X, 7.836818, 1e-6);
  EXPECT_NEAR(*rows[1].Y, 3.246116, 1e-6);
  EXPECT_NEAR(*rows[1].BHFW, 22.5, 1e-6);
  EXPECT_NEAR(*rows[1].BHJ, 8.482511, 1e-6);
  EXPECT_NEAR(*rows[1].JYQL, 3.222483, 1e-6);
  EXPECT_NEAR(*rows[2].CZJS, 295.963107, 1e-6);
  EXPECT_NEAR(*rows[2].BHFW, 45.202878, 1e-6);
  EXPECT_NEAR(*rows[2].JYQL, 3.218151, 1e-6);
}

TEST(whole_table_run, text_columns_hold_fifteen_digits_and_curvature_the_double) {
  SurveyDb db("digits");
  db.Add(100, 2, 30);
  db.Add(137.3, 3.7, 31.9);
  Module m(PinyinParameters(db, -2.5));
  m.Table();
  // The same walk done directly.
  const std::vector<trajectory::SurveyRecord> records = {{100, 2, 30}, {137.3, 3.7, 31.9}};
  const trajectory::StationArrays s = trajectory::LoadStations(records, -2.5);
  trajectory::TrajectoryTotals t;
  const std::vector<Row> rows = db.Rows();
  for (std::size_t k = 1; k <= 2; ++k) {
    trajectory::AdvanceStation(s, k, trajectory::ComputeIncrements(s, k), 30, t);
    const Row& r = rows[k - 1];
    auto fifteen = [](double v) { return std::stod(text::FormatNumber(v, '.')); };
    EXPECT_EQ(*r.CZJS, fifteen(t.CZJS));
    EXPECT_EQ(*r.X, fifteen(t.X));
    EXPECT_EQ(*r.Y, fifteen(t.Y));
    EXPECT_EQ(*r.BHFW, fifteen(t.BHFW));
    EXPECT_EQ(*r.BHJ, fifteen(trajectory::ClosureDistance(t.X, t.Y)));
    EXPECT_EQ(*r.JYQL, t.JYQL);  // every bit
  }
}

TEST(whole_table_run, empty_table_and_filter_excluding_everything) {
  for (const char* filter : {"", "JS > 1000"}) {
    SCOPED_TRACE(filter);
    SurveyDb db("empty");
    if (*filter) db.Add(100, 1, 1);
    Module m(PinyinParameters(db));
    m.params.FilterStr = filter;
    m.Table();
    ASSERT_EQ(m.ui.messages.size(), 1u);
    EXPECT_EQ(m.ui.messages[0].text, "数据初始化失败！");
    EXPECT_EQ(m.ui.messages[0].title, "错误");
    EXPECT_EQ(m.ui.messages[0].icon, 0x10u);
    EXPECT_TRUE(m.ui.progress.empty());
    for (const Row& r : db.Rows()) EXPECT_FALSE(r.CZJS);
  }
}

TEST(whole_table_run, unknown_table_is_told_once_as_initialisation_failure) {
  SurveyDb db("notable");
  Module m(PinyinParameters(db));
  m.params.Tablename = "no_such_table";
  m.Table();
  ASSERT_EQ(m.ui.messages.size(), 1u);
  EXPECT_EQ(m.ui.messages[0].text, "数据初始化失败！");
  EXPECT_EQ(m.ui.messages[0].title, "警告");
  EXPECT_EQ(m.ui.messages[0].icon, 0x30u);
}

TEST(whole_table_run, other_failures_are_told_once_with_their_reason) {
  SurveyDb db("badcolumn");
  db.Add(100, 1, 1);
  Module m(PinyinParameters(db));
  m.params.JXJ = "NoSuchColumn";
  m.Table();
  ASSERT_EQ(m.ui.messages.size(), 1u);
  EXPECT_EQ(m.ui.messages[0].title, "错误");
  EXPECT_EQ(m.ui.messages[0].icon, 0x10u);
  EXPECT_EQ(m.ui.messages[0].text.rfind("计算失败：", 0), 0u) << m.ui.messages[0].text;
  EXPECT_NE(m.ui.messages[0].text.find("NoSuchColumn"), std::string::npos);
  EXPECT_TRUE(m.ui.progress.empty());
}

TEST(whole_table_run, missing_result_column_takes_the_write_back_failure_path) {
  SurveyDb db("nocolumn");
  db.Add(100, 1, 1);
  Module m(PinyinParameters(db));
  m.params.JYQL = "NoSuchColumn";
  m.Table();
  ASSERT_EQ(m.ui.messages.size(), 1u);
  EXPECT_EQ(m.ui.messages[0].title, "警告");
  ASSERT_EQ(m.ui.progress.size(), 1u);
  EXPECT_TRUE(m.ui.progress[0].closed);
  EXPECT_FALSE(db.Rows()[0].CZJS);  // the record's other columns were not posted either
}

TEST(whole_table_run, failing_write_back_keeps_earlier_records_and_stops) {
  SurveyDb db("writefail");
  for (int i = 1; i <= 5; ++i) db.Add(100.0 * i, 2.0 * i, 10);
  db.Exec("update survey set CZJS = -1");
  // The fourth record refuses its results.
  db.Exec(
      "create trigger refuse before update of CZJS on survey when new.JS = 400 "
      "begin select raise(abort, 'value out of range'); end");
  Module m(PinyinParameters(db));
  m.Table();
  ASSERT_EQ(m.ui.messages.size(), 1u);
  EXPECT_EQ(m.ui.messages[0].text,
            "数据表中的数据填写不正确，计算的值超出实际的范围,请检查后重新计算。");
  EXPECT_EQ(m.ui.messages[0].title, "警告");
  EXPECT_EQ(m.ui.messages[0].icon, 0x30u);
  ASSERT_EQ(m.ui.progress.size(), 1u);
  EXPECT_TRUE(m.ui.progress[0].open_at_message);
  EXPECT_TRUE(m.ui.progress[0].closed);
  EXPECT_EQ(m.ui.progress[0].finished, "");
  EXPECT_EQ(m.stations.size(), 0u);
  const std::vector<Row> rows = db.Rows();
  for (int i = 0; i < 3; ++i) EXPECT_GT(*rows[i].CZJS, 0) << i;
  for (int i = 3; i < 5; ++i) EXPECT_EQ(*rows[i].CZJS, -1) << i;
}

// A host that asks for whole runs finds the table either fully computed or
// as it was: a failure at record k undoes the filled readings and records
// 1 to k - 1 too, and nothing is reported as written.
TEST(whole_table_run, whole_run_commit_keeps_all_or_nothing) {
  for (const bool refuse : {true, false}) {
    SCOPED_TRACE(refuse ? "failing" : "succeeding");
    SurveyDb db(refuse ? "wholefail" : "wholeok");
    for (int i = 1; i <= 5; ++i) db.Add(100.0 * i, 2.0 * i, 10);
    db.Exec("update survey set CZJS = -1, FWJ = null where JS = 200");
    if (refuse) {
      db.Exec(
          "create trigger refuse before update of CZJS on survey when new.JS = 400 "
          "begin select raise(abort, 'value out of range'); end");
    }
    Module m(PinyinParameters(db));
    m.commit = data::CommitPolicy::kWholeRun;
    m.Table();
    const std::vector<Row> rows = db.Rows();
    EXPECT_EQ(m.outcome.failed, refuse);
    EXPECT_EQ(m.outcome.results_written, refuse ? 0u : 5u);
    EXPECT_EQ(m.outcome.readings_filled, refuse ? 0u : 1u);
    EXPECT_EQ(rows[1].FWJ.has_value(), !refuse);
    for (const Row& r : rows) EXPECT_EQ(!r.CZJS || *r.CZJS == -1, refuse);
  }
}

// Every failure keeps the message the user has always seen, hands its own
// cause to the host first, and says what stays in the table: records 1 to
// k - 1 hold results, and the filled readings.
TEST(whole_table_run, a_failure_tells_its_cause_and_what_the_table_holds) {
  struct Case {
    const char* name;
    std::function<void(SurveyDb&, params::ParameterSet&)> make;
    const char* message;
    const char* cause;  // a part of it
    std::size_t records, results_written, readings_filled;
    int steps_at_message;  // -1: no progress shown
  };
  const Case cases[] = {
      {"a misspelt table", [](SurveyDb&, params::ParameterSet& p) { p.Tablename = "survy"; },
       "数据初始化失败！", "no such table: survy", 0, 0, 0, -1},
      {"a misspelt depth column", [](SurveyDb&, params::ParameterSet& p) { p.JS = "JSS"; },
       "数据初始化失败！", "no such column: JSS", 0, 0, 0, -1},
      {"a filter the database refuses",
       [](SurveyDb&, params::ParameterSet& p) { p.FilterStr = "hole = 'A'"; }, "数据初始化失败！",
       "no such column: hole", 0, 0, 0, -1},
      {"an empty table", [](SurveyDb& db, params::ParameterSet&) { db.Exec("delete from survey"); },
       "数据初始化失败！", "the table survey has no record", 0, 0, 0, -1},
      {"a filter that passes no record",
       [](SurveyDb&, params::ParameterSet& p) { p.FilterStr = "JS > 5000"; }, "数据初始化失败！",
       "no record of the table survey passes the filter \"JS > 5000\"", 0, 0, 0, -1},
      {"a missing result column", [](SurveyDb&, params::ParameterSet& p) { p.X = "XX"; },
       "数据表中的数据填写不正确，计算的值超出实际的范围,请检查后重新计算。", "XX", 6, 0, 2, 1},
      {"a record that refuses its results",
       [](SurveyDb& db, params::ParameterSet&) {
         db.Exec(
             "create trigger refuse before update of CZJS on survey when new.JS = 400 "
             "begin select raise(abort, 'value out of range'); end");
       },
       "数据表中的数据填写不正确，计算的值超出实际的范围,请检查后重新计算。", "value out of range",
       6, 3, 2, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SurveyDb db("failures");
    for (int i = 1; i <= 6; ++i)
      db.Add(100.0 * i, i == 2 || i == 5 ? std::nullopt : std::optional<double>(i), 10);
    Module m(PinyinParameters(db));
    c.make(db, m.params);
    m.Table();
    ASSERT_EQ(m.ui.messages.size(), 1u);
    EXPECT_EQ(m.ui.messages[0].text, c.message);
    ASSERT_EQ(m.ui.causes.size(), 1u);
    EXPECT_NE(m.ui.causes[0].find(c.cause), std::string::npos) << m.ui.causes[0];
    EXPECT_EQ(m.ui.messages[0].cause, m.ui.causes[0]);  // told just before the box
    EXPECT_TRUE(m.outcome.failed);
    EXPECT_EQ(m.outcome.cause, m.ui.causes[0]);
    EXPECT_EQ(m.outcome.records, c.records);
    EXPECT_EQ(m.outcome.results_written, c.results_written);
    EXPECT_EQ(m.outcome.readings_filled, c.readings_filled);
    if (c.steps_at_message < 0) {
      EXPECT_TRUE(m.ui.progress.empty());
    } else {
      ASSERT_EQ(m.ui.progress.size(), 1u);
      EXPECT_EQ(m.ui.progress[0].steps_at_message, c.steps_at_message);
    }
    std::size_t holding = 0;
    for (const Row& r : db.Rows()) holding += r.CZJS ? 1 : 0;
    EXPECT_EQ(holding, c.results_written);
  }
}

TEST(whole_table_run, a_complete_run_reports_every_record_and_no_cause) {
  SurveyDb db("complete");
  for (int i = 1; i <= 4; ++i)
    db.Add(100.0 * i, i == 3 ? std::nullopt : std::optional<double>(i), 10);
  Module m(PinyinParameters(db));
  m.Table();
  EXPECT_TRUE(m.ui.messages.empty());
  EXPECT_TRUE(m.ui.causes.empty());
  EXPECT_FALSE(m.outcome.failed);
  EXPECT_EQ(m.outcome.cause, "");
  EXPECT_EQ(m.outcome.records, 4u);
  EXPECT_EQ(m.outcome.results_written, 4u);
  EXPECT_EQ(m.outcome.readings_filled, 1u);
}

/// Surveys in depth order whose results stop being finite numbers at
/// record `station`, with the cause the user is told.
struct Overflowing {
  const char* name;
  std::vector<trajectory::SurveyRecord> records;
  double cpj, gtdjs;
  std::size_t station;
  const char* cause;
};

const Overflowing kOverflowing[] = {
    {"huge depth difference",
     {{-1.7e308, 0, 0}, {1.7e308, 0, 0}, {1.79e308, 0, 0}},
     0,
     30,
     2,
     "station 2 at depth 1.7E308: the vertical depth is not a finite number"},
    {"huge depths, closure distance",
     {{-1.7e308, 90, 270}, {0, 90, 90}, {5e307, 90, 90}, {6e307, 90, 90}},
     0,
     30,
     3,
     "station 3 at depth 5E307: the closure distance is not a finite number"},
    {"segment of the smallest length",
     {{-100, 2, 30}, {0, 6, 41}, {5e-324, 10, 50}, {100, 14, 60}},
     0,
     30,
     3,
     "station 3 at depth 4.94065645841247E-324: the curvature is not a finite number"},
    {"huge reference length",
     {{100, 0, 0}, {130, 40, 0}, {160, 40, 0}},
     0,
     1.7e308,
     2,
     "station 2 at depth 130: the curvature is not a finite number"},
    {"inclination near the double limit",
     {{20, 1.7e308, 0}, {40, 0, 0}},
     0,
     30,
     1,
     "station 1 at depth 20: the curvature is not a finite number"},
    {"declination near the double limit",
     {{100, 2, 1e308}, {200, 2, 1e308}},
     1.7e308,
     30,
     1,
     "station 1 at depth 100: the north coordinate is not a finite number"},
};

TEST(whole_table_run, result_that_is_not_finite_fails_the_run_at_its_record) {
  for (const Overflowing& c : kOverflowing) {
    SCOPED_TRACE(c.name);
    SurveyDb db("overflow");
    for (const trajectory::SurveyRecord& r : c.records) db.Add(r.JS, r.JXJ, r.FWJ);
    db.Exec("update survey set CZJS = -1, X = -1, Y = -1, BHFW = -1, BHJ = -1, JYQL = -1");
    Module m(PinyinParameters(db, c.cpj));
    m.Table(c.gtdjs);

    ASSERT_EQ(m.ui.messages.size(), 1u);
    EXPECT_EQ(m.ui.messages[0].text, std::string("计算失败：") + c.cause);
    EXPECT_EQ(m.ui.messages[0].title, "错误");
    EXPECT_EQ(m.ui.messages[0].icon, 0x10u);
    EXPECT_EQ(m.ui.messages[0].cause, c.cause);
    EXPECT_EQ(m.outcome.cause, c.cause);
    EXPECT_EQ(m.outcome.results_written, c.station - 1);
    ASSERT_EQ(m.ui.progress.size(), 1u);
    EXPECT_EQ(m.ui.progress[0].steps, static_cast<int>(c.station));  // closed before the box
    EXPECT_TRUE(m.ui.progress[0].closed);
    EXPECT_EQ(m.ui.progress[0].finished, "");

    // The records above keep their new results; that record and those
    // below keep what they held.
    const std::vector<Row> rows = db.Rows();
    ASSERT_EQ(rows.size(), c.records.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE(i);
      const Row& r = rows[i];
      const bool above = i + 1 < c.station;
      if (above) {
        EXPECT_NE(*r.BHFW, -1);  // a closure azimuth is never negative
      }
      for (const std::optional<double>& v : {r.CZJS, r.X, r.Y, r.BHFW, r.BHJ, r.JYQL}) {
        ASSERT_TRUE(v);
        if (above) {
          EXPECT_TRUE(std::isfinite(*v));
        } else {
          EXPECT_EQ(*v, -1);
        }
      }
    }
  }
}

TEST(single_depth_run, hands_nothing_back_when_a_result_is_not_finite) {
  for (const Overflowing& c : kOverflowing) {
    SCOPED_TRACE(c.name);
    SurveyDb db("overflow-record");
    for (const trajectory::SurveyRecord& r : c.records) db.Add(r.JS, r.JXJ, r.FWJ);
    Module m(PinyinParameters(db, c.cpj));
    EXPECT_FALSE(m.Record(c.records[c.station - 1].JS, c.gtdjs));
    ASSERT_EQ(m.ui.messages.size(), 1u);
    EXPECT_EQ(m.ui.messages[0].text, std::string("计算失败：") + c.cause);
    EXPECT_EQ(m.ui.messages[0].title, "错误");
    // A station above it is computed as ever.
    if (c.station > 1) {
      const std::optional<StationResult> above = m.Record(c.records[c.station - 2].JS, c.gtdjs);
      ASSERT_TRUE(above);
      for (double v : {above->CZJS, above->X, above->Y, above->BHFW, above->BHJ, above->JYQL}) {
        EXPECT_TRUE(std::isfinite(v));
      }
      EXPECT_EQ(m.ui.messages.size(), 1u);
    }
  }
}

TEST(single_depth_run, only_the_stations_own_results_count) {
  // Segment 2 overflows its curvature; station 3 below it has finite
  // results and is handed back.
  SurveyDb db("overflow-above");
  db.Add(100, 0, 0);
  db.Add(130, 40, 0);
  db.Add(160, 40, 0);
  Module m(PinyinParameters(db));
  const std::optional<StationResult> out = m.Record(160, 1.7e308);
  ASSERT_TRUE(out) << m.ui.messages.at(0).text;
  EXPECT_EQ(out->JYQL, 0);
  EXPECT_TRUE(m.ui.messages.empty());
}

TEST(fill_pass, incomplete_records_in_a_row_and_the_stations_see_them) {
  SurveyDb db("fill");
  db.Add(100, 10, 350);
  db.Add(150, std::nullopt, 20);  // an azimuth but no inclination
  db.Add(200, 14, std::nullopt);
  db.Add(300, 20, 10);
  Module m(PinyinParameters(db));
  m.Table();
  EXPECT_TRUE(m.ui.messages.empty());
  const std::vector<Row> rows = db.Rows();
  // Only the missing reading is filled; the measured one stays. (Both were
  // once replaced by the interpolated pair, 355 at 150 and 15 at 200, which
  // this test asserted.)
  // 150: the inclination between 100 and 300.
  EXPECT_NEAR(*rows[1].JXJ, 10 + 10 * 50.0 / 200, 1e-12);
  EXPECT_EQ(*rows[1].FWJ, 20);
  // 200: the azimuth between the record just completed and 300.
  EXPECT_EQ(*rows[2].JXJ, 14);
  EXPECT_NEAR(*rows[2].FWJ, 20 - 10 * 50.0 / 150, 1e-12);
  // The results of this very run use the filled readings.
  Module again(PinyinParameters(db));
  again.Table();
  const std::vector<Row> second = db.Rows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(*rows[i].CZJS, *second[i].CZJS) << i;
    EXPECT_EQ(*rows[i].X, *second[i].X) << i;
    EXPECT_EQ(*rows[i].JYQL, *second[i].JYQL) << i;
  }
}

TEST(fill_pass, neighbours_only_among_records_passing_the_filter) {
  SurveyDb db("filtered");
  db.Exec("alter table survey add column well text");
  db.Exec("insert into survey (JS, JXJ, FWJ, well) values (100, 10, 10, 'a')");
  db.Exec("insert into survey (JS, JXJ, FWJ, well) values (150, 90, 90, 'b')");
  db.Exec("insert into survey (JS, JXJ, FWJ, well) values (200, null, null, 'a')");
  db.Exec("insert into survey (JS, JXJ, FWJ, well) values (300, 30, 30, 'a')");
  Module m(PinyinParameters(db));
  m.params.FilterStr = "well = 'a'";
  m.Table();
  EXPECT_TRUE(m.ui.messages.empty());
  const std::vector<Row> rows = db.Rows();
  EXPECT_NEAR(*rows[2].JXJ, 10 + 20 * 0.5, 1e-12);
  EXPECT_NEAR(*rows[2].FWJ, 20, 1e-12);
  EXPECT_FALSE(rows[1].CZJS);  // the other well is not computed
}

TEST(fill_pass, equal_depth_pair_reads_the_complete_record) {
  SurveyDb db("equal");
  db.Add(100, 10, 10);
  db.Add(200, 20, 20);
  db.Add(200, std::nullopt, std::nullopt);
  db.Add(300, 30, 30);
  Module m(PinyinParameters(db));
  m.Table();
  EXPECT_TRUE(m.ui.messages.empty());
  // The incomplete record's station takes the complete one's readings, so the
  // zero-length segment between them does not bend.
  const std::vector<Row> rows = db.Rows();
  EXPECT_EQ(*rows[2].JYQL, 0);
  EXPECT_EQ(*rows[2].CZJS, *rows[1].CZJS);
}

TEST(fill_pass, depth_whose_text_finds_no_record_is_filled_in_place) {
  SurveyDb db("roundtrip");
  const double awkward = 0.1 + 0.2;  // 0.30000000000000004: its 15-digit text is 0.3
  db.Add(0.1, 1, 10);
  db.Add(awkward, std::nullopt, std::nullopt);
  db.Add(0.5, 3, 30);
  Module m(PinyinParameters(db));
  m.Table();
  EXPECT_TRUE(m.ui.messages.empty());
  const std::vector<Row> rows = db.Rows();
  ASSERT_TRUE(rows[1].JXJ);
  EXPECT_NEAR(*rows[1].JXJ, 2, 1e-9);
  EXPECT_NEAR(*rows[1].FWJ, 20, 1e-9);
}

TEST(single_depth_run, agrees_with_the_whole_table_run_on_every_station) {
  SurveyDb db("agree");
  db.Add(120, 3, 40);
  db.Add(240.5, 7.25, 44.5);
  db.Add(360, std::nullopt, 52);
  db.Add(480.25, 15.5, 358);
  db.Add(600, 18, 4.75);
  Module table(PinyinParameters(db, 1.5));
  table.Table();
  const std::vector<Row> rows = db.Rows();
  for (const Row& r : rows) {
    Module m(PinyinParameters(db, 1.5));
    const std::optional<StationResult> out = m.Record(*r.JS);
    ASSERT_TRUE(out) << *r.JS;
    EXPECT_TRUE(m.ui.messages.empty());
    EXPECT_EQ(out->JXJ, *r.JXJ);
    EXPECT_EQ(out->FWJ, *r.FWJ);  // without the declination
    auto fifteen = [](double v) { return std::stod(text::FormatNumber(v, '.')); };
    EXPECT_EQ(fifteen(out->CZJS), *r.CZJS);
    EXPECT_EQ(fifteen(out->X), *r.X);
    EXPECT_EQ(fifteen(out->Y), *r.Y);
    EXPECT_EQ(fifteen(out->BHFW), *r.BHFW);
    EXPECT_EQ(fifteen(out->BHJ), *r.BHJ);
    EXPECT_EQ(out->JYQL, *r.JYQL);
    EXPECT_GT(m.stations.size(), 0u);  // left loaded
  }
}

TEST(single_depth_run, no_station_at_that_depth_and_no_records) {
  SurveyDb db("nodepth");
  db.Add(100, 1, 1);
  Module m(PinyinParameters(db));
  EXPECT_FALSE(m.Record(0));  // the surface is never the target
  EXPECT_FALSE(m.Record(150));
  ASSERT_EQ(m.ui.messages.size(), 2u);
  EXPECT_EQ(m.ui.messages[0].text, "未找到该井深的测点！");
  EXPECT_EQ(m.ui.messages[0].title, "提示");
  EXPECT_EQ(m.ui.messages[0].icon, 0x30u);
  EXPECT_EQ(m.ui.messages[1].cause,
            "no station has the depth 150 exactly (of the 1 stations read)");
  EXPECT_TRUE(m.outcome.failed);
  EXPECT_EQ(m.outcome.records, 1u);

  SurveyDb empty("norecords");
  Module n(PinyinParameters(empty));
  EXPECT_FALSE(n.Record(100));
  ASSERT_EQ(n.ui.messages.size(), 1u);
  EXPECT_EQ(n.ui.messages[0].text, "数据初始化失败！");
  EXPECT_EQ(n.ui.messages[0].title, "错误");
  EXPECT_EQ(n.ui.messages[0].cause, "the table survey has no record");
  EXPECT_TRUE(n.outcome.failed);
}

TEST(single_depth_run, reports_the_readings_it_filled) {
  SurveyDb db("recordfills");
  db.Add(100, 1, 1);
  db.Add(200, std::nullopt, 2);
  db.Add(300, 3, 3);
  Module m(PinyinParameters(db));
  ASSERT_TRUE(m.Record(300));
  EXPECT_FALSE(m.outcome.failed);
  EXPECT_EQ(m.outcome.records, 3u);
  EXPECT_EQ(m.outcome.results_written, 0u);
  EXPECT_EQ(m.outcome.readings_filled, 1u);
  EXPECT_TRUE(m.ui.causes.empty());
}

TEST(single_depth_run, first_record_and_readings_when_the_text_finds_no_record) {
  SurveyDb db("firstrec");
  const double awkward = 0.1 + 0.2;
  db.Add(awkward, 2, 30);
  db.Add(1, 3, 31);
  Module m(PinyinParameters(db, -3.5));
  const std::optional<StationResult> out = m.Record(awkward);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->JXJ, 2);
  EXPECT_EQ(out->FWJ, 30);
  EXPECT_NEAR(out->BHFW, 26.5, 1e-9);
}

}  // namespace
}  // namespace lkrva::runs
