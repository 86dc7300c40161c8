// The fill pass on SQLite: which reading it writes, into which record, and
// the statements it sends under the user's decimal separator.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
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
#include "text/regional_settings.hpp"
#include "trajectory/accumulation.hpp"
#include "trajectory/interpolation.hpp"
#include "trajectory/stations.hpp"
#include "trajectory/walker.hpp"

namespace lkrva::runs {
namespace {

using testing::Module;
using testing::RecordingUi;
using testing::Row;
using testing::SurveyDb;

params::ParameterSet Parameters(const SurveyDb& db, const std::string& table = "survey") {
  return testing::PinyinParameters(db.ConnectionString(), table, -2.5);
}

/// The survey as `lkrva compute` fills a CSV of it: the same rows in the same
/// order, each filled reading as the table stores it (15-digit text).
std::vector<trajectory::SurveyRecord> FilledAsCompute(std::vector<trajectory::PartialRecord> rows) {
  trajectory::FillMissingReadings(rows, [](double v) { return text::AsWrittenNumber(v); });
  std::vector<trajectory::SurveyRecord> records;
  for (const trajectory::PartialRecord& r : rows) records.push_back({r.JS, *r.JXJ, *r.FWJ});
  return records;
}

/// The totals of every station of `records`, walked as the runs walk them.
std::vector<trajectory::TrajectoryTotals> Walked(
    const std::vector<trajectory::SurveyRecord>& records) {
  const trajectory::StationArrays s = trajectory::LoadStations(records, -2.5);
  trajectory::TrajectoryWalker walk(s, 30);
  std::vector<trajectory::TrajectoryTotals> totals;
  for (std::size_t k = 1; k < s.size(); ++k) totals.push_back(walk.Advance());
  return totals;
}

double Fifteen(double v) { return text::AsWrittenNumber(v); }

TEST(fill_pass, only_the_missing_reading_is_written_and_the_measured_one_is_used) {
  // Between 100 (10, 40) and 200 (20, 60), 150 interpolates to (15, 50).
  const struct {
    const char* name;
    std::optional<double> jxj, fwj;
    double want_jxj, want_fwj;
  } cases[] = {
      {"an inclination but no azimuth", 12, std::nullopt, 12, 50},
      {"an azimuth but no inclination", std::nullopt, 33, 15, 33},
      {"neither", std::nullopt, std::nullopt, 15, 50},
      {"a measured zero", 0, std::nullopt, 0, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SurveyDb db("half");
    db.Add(100, 10, 40);
    db.Add(150, c.jxj, c.fwj);
    db.Add(200, 20, 60);
    Module m(Parameters(db));
    m.Table();
    ASSERT_TRUE(m.ui.messages.empty()) << m.Told();
    const std::vector<Row> rows = db.Rows();
    EXPECT_EQ(*rows[1].JXJ, c.want_jxj);
    EXPECT_EQ(*rows[1].FWJ, c.want_fwj);

    // The run computed with the readings the table now holds, as compute
    // does with the same survey.
    const std::vector<trajectory::SurveyRecord> records =
        FilledAsCompute({{100, 10, 40}, {150, c.jxj, c.fwj}, {200, 20, 60}});
    EXPECT_EQ(records[1].JXJ, c.want_jxj);
    EXPECT_EQ(records[1].FWJ, c.want_fwj);
    const std::vector<trajectory::TrajectoryTotals> totals = Walked(records);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(*rows[i].CZJS, Fifteen(totals[i].CZJS)) << i;
      EXPECT_EQ(*rows[i].X, Fifteen(totals[i].X)) << i;
      EXPECT_EQ(*rows[i].Y, Fifteen(totals[i].Y)) << i;
      EXPECT_EQ(*rows[i].JYQL, totals[i].JYQL) << i;
    }
    const std::optional<StationResult> one = m.Record(150);
    ASSERT_TRUE(one) << m.Told();
    EXPECT_EQ(one->JXJ, c.want_jxj);
    EXPECT_EQ(one->FWJ, c.want_fwj);
  }
}

TEST(fill_pass, a_complete_record_at_the_same_depth_fills_its_twin_in_either_order) {
  // Interpolation alone would give (15, 30) at 150; the complete record at
  // that depth says (18, 35). Whichever of the two the database returns
  // first, the incomplete one takes (18, 35) into the table, the run
  // computes with what the table holds, and compute agrees.
  const trajectory::PartialRecord complete{150, 18, 35};
  const trajectory::PartialRecord incomplete{150, std::nullopt, std::nullopt};
  for (const bool complete_first : {true, false}) {
    SCOPED_TRACE(complete_first ? "complete record first" : "incomplete record first");
    std::vector<trajectory::PartialRecord> survey = {{100, 10, 20}};
    survey.push_back(complete_first ? complete : incomplete);
    survey.push_back(complete_first ? incomplete : complete);
    survey.push_back({200, 20, 40});
    survey.push_back({300, 25, 50});
    SurveyDb db("twins");
    for (const trajectory::PartialRecord& r : survey) db.Add(r.JS, r.JXJ, r.FWJ);
    Module m(Parameters(db));
    m.Table();
    ASSERT_TRUE(m.ui.messages.empty()) << m.Told();

    const std::vector<Row> rows = db.Rows();
    for (std::size_t i = 1; i <= 2; ++i) {
      EXPECT_EQ(rows[i].JXJ.value_or(-1), 18) << i;
      EXPECT_EQ(rows[i].FWJ.value_or(-1), 35) << i;
    }
    const std::vector<trajectory::TrajectoryTotals> totals = Walked(FilledAsCompute(survey));
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(*rows[i].CZJS, Fifteen(totals[i].CZJS)) << i;
      EXPECT_EQ(*rows[i].X, Fifteen(totals[i].X)) << i;
      EXPECT_EQ(*rows[i].Y, Fifteen(totals[i].Y)) << i;
    }

    // The stored results follow from the stored readings: a second run
    // fills nothing and writes the same results.
    Module again(Parameters(db));
    again.Table();
    ASSERT_TRUE(again.ui.messages.empty()) << again.Told();
    const std::vector<Row> second = db.Rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(second[i].JXJ, rows[i].JXJ) << i;
      EXPECT_EQ(second[i].FWJ, rows[i].FWJ) << i;
      EXPECT_EQ(*second[i].CZJS, *rows[i].CZJS) << i;
      EXPECT_EQ(*second[i].X, *rows[i].X) << i;
      EXPECT_EQ(*second[i].JYQL, *rows[i].JYQL) << i;
    }
  }
}

/// A result column's stored value and its SQLite type.
struct Stored {
  std::string type, text;
};

std::vector<std::vector<Stored>> StoredResults(const SurveyDb& db, const std::string& table) {
  const std::string prefix = "Provider=SQLite;Data Source=";
  const std::string path = db.ConnectionString().substr(prefix.size());
  sqlite3* s = nullptr;
  EXPECT_EQ(sqlite3_open(path.c_str(), &s), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  const std::string sql = "select CZJS, X, Y, BHFW, BHJ, JYQL from " + table + " order by id";
  EXPECT_EQ(sqlite3_prepare_v2(s, sql.c_str(), -1, &st, nullptr), SQLITE_OK);
  std::vector<std::vector<Stored>> rows;
  while (sqlite3_step(st) == SQLITE_ROW) {
    std::vector<Stored> row;
    for (int c = 0; c < 6; ++c) {
      const char* type = sqlite3_column_type(st, c) == SQLITE_TEXT    ? "text"
                         : sqlite3_column_type(st, c) == SQLITE_FLOAT ? "real"
                                                                      : "other";
      const unsigned char* text = sqlite3_column_text(st, c);
      row.push_back({type, text ? reinterpret_cast<const char*>(text) : ""});
    }
    rows.push_back(std::move(row));
  }
  sqlite3_finalize(st);
  sqlite3_close(s);
  return rows;
}

// Runs in the user's environment and again under a comma locale
// (runs.comma_locale): SQL takes its depths with a point, while results
// written as text take the user's separator.
TEST(regional_separator, fractional_depths_fill_and_results_as_text_in_the_users_form) {
  const char sep = text::RegionalDecimalSeparator();
  if (const char* expected = std::getenv("LKRVA_EXPECT_SEPARATOR");
      expected != nullptr && std::strlen(expected) == 1) {
    ASSERT_EQ(sep, expected[0]) << "the locale the test should run under was not taken";
  }
  SurveyDb db("separator");
  db.Exec(
      "create table results_as_text (id integer primary key, JS real, JXJ real, FWJ real, "
      "CZJS text, X varchar(40), Y text, BHFW text, BHJ text, JYQL text)");
  const std::vector<trajectory::PartialRecord> survey = {{100.5, 2.25, 30.5},
                                                         {150.75, std::nullopt, 33.25},
                                                         {200.125, std::nullopt, std::nullopt},
                                                         {250.5, 6.5, std::nullopt},
                                                         {300.0625, 8.75, 44.5}};
  auto sql = [](std::optional<double> v) {
    return v ? text::FormatNumber(*v, '.') : std::string("null");
  };
  for (const trajectory::PartialRecord& r : survey) {
    db.Exec("insert into results_as_text (JS, JXJ, FWJ) values (" + sql(r.JS) + ", " + sql(r.JXJ) +
            ", " + sql(r.FWJ) + ")");
  }
  Module m(Parameters(db, "results_as_text"));
  m.Table();
  ASSERT_TRUE(m.ui.messages.empty()) << m.Told();

  const std::vector<trajectory::SurveyRecord> records = FilledAsCompute(survey);
  const std::vector<trajectory::TrajectoryTotals> totals = Walked(records);
  const std::vector<std::vector<Stored>> stored = StoredResults(db, "results_as_text");
  ASSERT_EQ(stored.size(), survey.size());
  for (std::size_t i = 0; i < survey.size(); ++i) {
    SCOPED_TRACE(survey[i].JS);
    const trajectory::TrajectoryTotals& t = totals[i];
    const double expected[] = {t.CZJS, t.X, t.Y, t.BHFW, trajectory::ClosureDistance(t.X, t.Y),
                               t.JYQL};
    for (std::size_t c = 0; c < 6; ++c) {
      // The curvature too: in a text column it is written like the other
      // five, not as the 17 digits and point the database makes of a double.
      EXPECT_EQ(stored[i][c].type, "text") << c;
      EXPECT_EQ(stored[i][c].text, text::FormatNumber(expected[c], sep)) << c;
    }
    // The single-depth run finds every fractional depth.
    const std::optional<StationResult> one = m.Record(survey[i].JS);
    ASSERT_TRUE(one) << m.Told();
    EXPECT_EQ(one->JXJ, records[i].JXJ);
    EXPECT_EQ(one->FWJ, records[i].FWJ);
    EXPECT_EQ(one->JYQL, t.JYQL);
  }
}

}  // namespace
}  // namespace lkrva::runs
