// The two runs on every backend: SQLite, SQLite through ODBC, PostgreSQL
// through ODBC.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "backends.hpp"
#include "data/query.hpp"
#include "pinyin_parameters.hpp"
#include "run_module.hpp"
#include "runs/single_depth_run.hpp"
#include "runs/whole_table_run.hpp"
#include "text/number_text.hpp"
#include "trajectory/accumulation.hpp"
#include "trajectory/interpolation.hpp"
#include "trajectory/walker.hpp"

namespace lkrva::runs {
namespace {

class RunsOnBackend : public data::testing::BackendTest {};

struct Result {
  double JXJ, FWJ, CZJS, X, Y, BHFW, BHJ, JYQL;
};

TEST_P(RunsOnBackend, whole_table_and_single_depth_runs_agree_with_the_engine) {
  Exec("CREATE TABLE " + table_ +
       " (id INTEGER PRIMARY KEY, JS DOUBLE PRECISION, JXJ DOUBLE PRECISION, FWJ DOUBLE PRECISION,"
       " CZJS DOUBLE PRECISION, X DOUBLE PRECISION, Y DOUBLE PRECISION, BHFW DOUBLE PRECISION,"
       " BHJ DOUBLE PRECISION, JYQL DOUBLE PRECISION)");
  Exec("INSERT INTO " + table_ +
       " (id, JS, JXJ, FWJ) VALUES (1, 100, 2, 30), (2, 250.5, 6, 41),"
       " (3, 400, NULL, 50), (4, 560.25, 14, 355), (5, 700, 18, 8)");

  const params::ParameterSet p = testing::PinyinParameters(cs_, table_, -2.5);
  testing::Module m(p);
  m.Table();
  ASSERT_TRUE(m.ui.messages.empty()) << m.ui.messages[0].text;
  ASSERT_EQ(m.ui.progress.size(), 1u);
  EXPECT_EQ(m.ui.progress[0].steps, 5);

  // The engine's own walk over the same survey, the gap filled as the run fills it.
  std::vector<trajectory::PartialRecord> rows = {
      {100, 2, 30}, {250.5, 6, 41}, {400, std::nullopt, 50}, {560.25, 14, 355}, {700, 18, 8}};
  trajectory::FillMissingReadings(rows);
  auto fifteen = [](double v) { return *text::ParseNumber(text::FormatNumber(v, '.'), '.'); };
  // The filled pair goes into the table as 15-digit text, and the run
  // computes with it as stored.
  rows[2].JXJ = fifteen(*rows[2].JXJ);
  rows[2].FWJ = fifteen(*rows[2].FWJ);
  std::vector<trajectory::SurveyRecord> records;
  for (const auto& r : rows) records.push_back({r.JS, *r.JXJ, *r.FWJ});
  const trajectory::StationArrays expected = trajectory::LoadStations(records, -2.5);
  trajectory::TrajectoryWalker walk(expected, 30);

  std::unique_ptr<data::Database> db = Connect();
  data::Query q(*db);
  q.Open("SELECT * FROM " + table_ + " ORDER BY JS");
  for (const trajectory::SurveyRecord& r : records) {
    SCOPED_TRACE(r.JS);
    const trajectory::TrajectoryTotals& t = walk.Advance();
    EXPECT_EQ(q.FieldByName("JXJ").AsDouble(), fifteen(r.JXJ));
    EXPECT_EQ(q.FieldByName("FWJ").AsDouble(), fifteen(r.FWJ));
    EXPECT_EQ(q.FieldByName("CZJS").AsDouble(), fifteen(t.CZJS));
    EXPECT_EQ(q.FieldByName("X").AsDouble(), fifteen(t.X));
    EXPECT_EQ(q.FieldByName("Y").AsDouble(), fifteen(t.Y));
    EXPECT_EQ(q.FieldByName("BHFW").AsDouble(), fifteen(t.BHFW));
    EXPECT_EQ(q.FieldByName("BHJ").AsDouble(), fifteen(trajectory::ClosureDistance(t.X, t.Y)));
    // The curvature goes in as a double; the SQLite ODBC driver carries
    // doubles through text of 15 significant digits, the others keep every bit.
    if (GetParam() == data::testing::Backend::kSqliteOdbc) {
      EXPECT_EQ(fifteen(q.FieldByName("JYQL").AsDouble()), fifteen(t.JYQL));
    } else {
      EXPECT_EQ(q.FieldByName("JYQL").AsDouble(), t.JYQL);
    }

    const std::optional<StationResult> one = m.Record(r.JS);
    ASSERT_TRUE(one) << (m.ui.messages.empty() ? std::string() : m.ui.messages.back().text);
    EXPECT_EQ(fifteen(one->CZJS), fifteen(t.CZJS));
    EXPECT_EQ(one->JYQL, t.JYQL);  // computed, never stored
    EXPECT_EQ(one->FWJ, q.FieldByName("FWJ").AsDouble());
    q.Next();
  }
  EXPECT_TRUE(m.ui.messages.empty());
}

// Server databases take results in batches: the records above a station
// whose result is not a finite number are still written, those from it on
// keep what they held.
TEST_P(RunsOnBackend, records_above_a_result_that_is_not_finite_keep_their_results) {
  Exec("CREATE TABLE " + table_ +
       " (id INTEGER PRIMARY KEY, JS DOUBLE PRECISION, JXJ DOUBLE PRECISION, FWJ DOUBLE PRECISION,"
       " CZJS DOUBLE PRECISION, X DOUBLE PRECISION, Y DOUBLE PRECISION, BHFW DOUBLE PRECISION,"
       " BHJ DOUBLE PRECISION, JYQL DOUBLE PRECISION)");
  // Segment 4 is 5e-324 long: its curvature, 30 / 5e-324 times its bend,
  // overflows.
  Exec("INSERT INTO " + table_ +
       " (id, JS, JXJ, FWJ, CZJS, X, Y, BHFW, BHJ, JYQL) VALUES"
       " (1, -300, 2, 30, -1, -1, -1, -1, -1, -1), (2, -200, 6, 41, -1, -1, -1, -1, -1, -1),"
       " (3, 0, 10, 50, -1, -1, -1, -1, -1, -1), (4, 5e-324, 14, 60, -1, -1, -1, -1, -1, -1),"
       " (5, 100, 18, 70, -1, -1, -1, -1, -1, -1)");
  const params::ParameterSet p = testing::PinyinParameters(cs_, table_, 0);
  testing::Module m(p);
  m.Table();
  ASSERT_EQ(m.ui.messages.size(), 1u);
  EXPECT_EQ(m.ui.messages[0].text,
            "计算失败：station 4 at depth 4.94065645841247E-324: the curvature is not a finite "
            "number");

  std::unique_ptr<data::Database> db = Connect();
  data::Query q(*db);
  q.Open("SELECT * FROM " + table_ + " ORDER BY id");
  for (int id = 1; id <= 5; ++id, q.Next()) {
    SCOPED_TRACE(id);
    for (const char* column : {"CZJS", "X", "Y", "BHFW", "BHJ", "JYQL"}) {
      const double v = q.FieldByName(column).AsDouble();
      if (id < 4) {
        EXPECT_TRUE(std::isfinite(v)) << column;
      } else {
        EXPECT_EQ(v, -1) << column;
      }
    }
    if (id < 4) {
      EXPECT_NE(q.FieldByName("BHFW").AsDouble(), -1);
    }
  }
}

// A record that refuses its results: the warning comes with the bar at that
// record, and records above it hold their results, whether the results go
// one by one (SQLite) or in batches (through ODBC), where the batch that
// holds the record fails only when it is sent, at the end.
TEST_P(RunsOnBackend, a_refused_record_stops_the_bar_and_the_results_at_itself) {
  Exec("CREATE TABLE " + table_ +
       " (id INTEGER PRIMARY KEY, JS DOUBLE PRECISION, JXJ DOUBLE PRECISION, FWJ DOUBLE PRECISION,"
       " CZJS DOUBLE PRECISION CHECK (JS <> 700 OR CZJS IS NULL), X DOUBLE PRECISION,"
       " Y DOUBLE PRECISION, BHFW DOUBLE PRECISION, BHJ DOUBLE PRECISION, JYQL DOUBLE PRECISION)");
  std::string rows;
  for (int id = 1; id <= 20; ++id) {
    if (!rows.empty()) rows += ", ";
    rows += "(" + std::to_string(id) + ", " + std::to_string(id * 100) + ", " +
            std::to_string(id % 7) + ", 40)";
  }
  Exec("INSERT INTO " + table_ + " (id, JS, JXJ, FWJ) VALUES " + rows);
  const params::ParameterSet p = testing::PinyinParameters(cs_, table_, 0);
  testing::Module m(p);
  m.Table();
  const RunOutcome& outcome = m.outcome;
  ASSERT_EQ(m.ui.messages.size(), 1u);
  EXPECT_EQ(m.ui.messages[0].text,
            "数据表中的数据填写不正确，计算的值超出实际的范围,请检查后重新计算。");
  EXPECT_FALSE(m.ui.messages[0].cause.empty());
  ASSERT_EQ(m.ui.progress.size(), 1u);
  EXPECT_EQ(m.ui.progress[0].maximum, 20);
  EXPECT_EQ(m.ui.progress[0].steps_at_message, 7);
  EXPECT_TRUE(m.ui.progress[0].closed);
  EXPECT_TRUE(outcome.failed);
  EXPECT_EQ(outcome.records, 20u);
  EXPECT_EQ(outcome.results_written, 6u);

  std::unique_ptr<data::Database> db = Connect();
  data::Query q(*db);
  q.Open("SELECT * FROM " + table_ + " ORDER BY id");
  for (int id = 1; id <= 20; ++id, q.Next()) {
    EXPECT_EQ(q.FieldByName("CZJS").IsNull(), id >= 7) << id;
  }
}

INSTANTIATE_TEST_SUITE_P(backends, RunsOnBackend, ::testing::ValuesIn(data::testing::AllBackends()),
                         data::testing::BackendName);

}  // namespace
}  // namespace lkrva::runs
