// Readings and results on every backend: SQLite, SQLite through ODBC,
// PostgreSQL through ODBC. The fill pass writes only the missing reading,
// into the very record that lacked it; results take the form their column
// holds.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backends.hpp"
#include "data/query.hpp"
#include "pinyin_parameters.hpp"
#include "run_module.hpp"
#include "runs/whole_table_run.hpp"
#include "text/number_text.hpp"
#include "trajectory/accumulation.hpp"
#include "trajectory/stations.hpp"
#include "trajectory/walker.hpp"

namespace lkrva::runs {
namespace {

class ReadingsOnBackend : public data::testing::BackendTest {};

// The fill pass writes only the missing reading, into the record that
// lacked it (by its key), and takes a complete record's readings at the
// same depth; the results in the table follow from the readings there.
TEST_P(ReadingsOnBackend, fill_writes_the_missing_reading_into_its_own_record) {
  Exec("CREATE TABLE " + table_ +
       " (id INTEGER PRIMARY KEY, JS DOUBLE PRECISION, JXJ DOUBLE PRECISION, FWJ DOUBLE PRECISION,"
       " CZJS DOUBLE PRECISION, X DOUBLE PRECISION, Y DOUBLE PRECISION, BHFW DOUBLE PRECISION,"
       " BHJ DOUBLE PRECISION, JYQL DOUBLE PRECISION)");
  // Two records at 150, the incomplete one with the lower key; 250 has a
  // measured inclination and 300 a measured azimuth.
  Exec("INSERT INTO " + table_ +
       " (id, JS, JXJ, FWJ) VALUES (1, 100, 10, 20), (2, 150, NULL, NULL), (3, 150, 18, 35),"
       " (4, 200, 20, 40), (5, 250, 22.5, NULL), (6, 300, NULL, 50), (7, 400, 30, 60)");
  const params::ParameterSet p = testing::PinyinParameters(cs_, table_, -2.5);
  testing::Module m(p);
  m.Table();
  ASSERT_TRUE(m.ui.messages.empty()) << m.ui.messages[0].text;

  auto fifteen = [](double v) { return *text::ParseNumber(text::FormatNumber(v, '.'), '.'); };
  const struct {
    double JXJ, FWJ;
  } want[] = {{10, 20},
              {18, 35},
              {18, 35},
              {20, 40},
              {22.5, fifteen(40 + 20 * 50.0 / 200)},
              {fifteen(22.5 + 7.5 * 50.0 / 150), 50},
              {30, 60}};
  std::unique_ptr<data::Database> db = Connect();
  data::Query q(*db);
  q.Open("SELECT * FROM " + table_ + " ORDER BY id");
  std::vector<trajectory::SurveyRecord> records;
  for (const auto& w : want) {
    SCOPED_TRACE(q.FieldByName("id").AsDouble());
    EXPECT_EQ(q.FieldByName("JXJ").AsDouble(), w.JXJ);
    EXPECT_EQ(q.FieldByName("FWJ").AsDouble(), w.FWJ);
    records.push_back({q.FieldByName("JS").AsDouble(), w.JXJ, w.FWJ});
    q.Next();
  }
  // The deepest station from the readings as stored.
  const trajectory::StationArrays expected = trajectory::LoadStations(records, -2.5);
  trajectory::TrajectoryWalker walk(expected, 30);
  while (walk.station() < records.size()) walk.Advance();
  q.Open("SELECT * FROM " + table_ + " WHERE id = 7");
  EXPECT_EQ(q.FieldByName("CZJS").AsDouble(), fifteen(walk.totals().CZJS));
  EXPECT_EQ(q.FieldByName("X").AsDouble(), fifteen(walk.totals().X));
  EXPECT_EQ(q.FieldByName("Y").AsDouble(), fifteen(walk.totals().Y));
}

// Result columns that hold text take all six results in the number-to-text
// form, the curvature too; a numeric curvature column keeps the double
// (whole_table_and_single_depth_runs_agree_with_the_engine).
TEST_P(ReadingsOnBackend, text_result_columns_take_every_result_as_text) {
  Exec("CREATE TABLE " + table_ +
       " (id INTEGER PRIMARY KEY, JS DOUBLE PRECISION, JXJ DOUBLE PRECISION, FWJ DOUBLE PRECISION,"
       " CZJS VARCHAR(40), X VARCHAR(40), Y VARCHAR(40), BHFW TEXT, BHJ TEXT, JYQL TEXT)");
  Exec("INSERT INTO " + table_ +
       " (id, JS, JXJ, FWJ) VALUES (1, 100, 0, 0), (2, 200, 10, 45), (3, 300, 20, 60)");
  const params::ParameterSet p = testing::PinyinParameters(cs_, table_, 0);
  testing::Module m(p);
  m.Table();
  ASSERT_TRUE(m.ui.messages.empty()) << m.ui.messages[0].text;

  const std::vector<trajectory::SurveyRecord> records = {{100, 0, 0}, {200, 10, 45}, {300, 20, 60}};
  const trajectory::StationArrays expected = trajectory::LoadStations(records, 0);
  trajectory::TrajectoryWalker walk(expected, 30);
  std::unique_ptr<data::Database> db = Connect();
  data::Query q(*db);
  q.Open("SELECT * FROM " + table_ + " ORDER BY id");
  for (std::size_t k = 1; k <= records.size(); ++k, q.Next()) {
    SCOPED_TRACE(k);
    const trajectory::TrajectoryTotals& t = walk.Advance();
    EXPECT_EQ(q.FieldByName("CZJS").AsText(), text::FormatNumber(t.CZJS, '.'));
    EXPECT_EQ(q.FieldByName("X").AsText(), text::FormatNumber(t.X, '.'));
    EXPECT_EQ(q.FieldByName("Y").AsText(), text::FormatNumber(t.Y, '.'));
    EXPECT_EQ(q.FieldByName("BHFW").AsText(), text::FormatNumber(t.BHFW, '.'));
    EXPECT_EQ(q.FieldByName("BHJ").AsText(),
              text::FormatNumber(trajectory::ClosureDistance(t.X, t.Y), '.'));
    EXPECT_EQ(q.FieldByName("JYQL").AsText(), text::FormatNumber(t.JYQL, '.'));
  }
  // 3.22248250682025, not 3.2224825068202527.
  q.First();
  q.Next();
  EXPECT_EQ(q.FieldByName("JYQL").AsText(), "3.22248250682025");
}

// Without a key a record is found by all its values. The fill pass writes
// through the main result, so the run's snapshot holds the filled reading
// and the results find the record by the values it now has.
TEST_P(ReadingsOnBackend, a_table_without_a_key_takes_filled_readings_and_results) {
  Exec("CREATE TABLE " + table_ +
       " (JS DOUBLE PRECISION, JXJ DOUBLE PRECISION, FWJ DOUBLE PRECISION,"
       " CZJS DOUBLE PRECISION, X DOUBLE PRECISION, Y DOUBLE PRECISION, BHFW DOUBLE PRECISION,"
       " BHJ DOUBLE PRECISION, JYQL DOUBLE PRECISION)");
  Exec("INSERT INTO " + table_ +
       " (JS, JXJ, FWJ) VALUES (100, 10, 40), (150, 12, NULL), (200, 20, 60)");
  const params::ParameterSet p = testing::PinyinParameters(cs_, table_, 0);
  testing::Module m(p);
  m.Table();
  ASSERT_TRUE(m.ui.messages.empty()) << m.ui.messages[0].text;

  std::unique_ptr<data::Database> db = Connect();
  data::Query q(*db);
  q.Open("SELECT * FROM " + table_ + " ORDER BY JS");
  q.Next();
  EXPECT_EQ(q.FieldByName("JXJ").AsDouble(), 12);
  EXPECT_EQ(q.FieldByName("FWJ").AsDouble(), 50);
  for (q.First(); !q.Eof(); q.Next()) EXPECT_FALSE(q.FieldByName("CZJS").IsNull());
}

INSTANTIATE_TEST_SUITE_P(backends, ReadingsOnBackend,
                         ::testing::ValuesIn(data::testing::AllBackends()),
                         data::testing::BackendName);

}  // namespace
}  // namespace lkrva::runs
