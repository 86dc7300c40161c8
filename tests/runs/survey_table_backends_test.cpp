// The survey table answers the fill pass's neighbour lookups from the rows
// it holds only when that gives exactly what the neighbour statements give:
// two copies of one survey, filled and read once each way, end up equal
// value for value on every backend.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends.hpp"
#include "data/query.hpp"
#include "data/survey_table.hpp"
#include "pinyin_parameters.hpp"
#include "run_module.hpp"
#include "runs/fill_pass.hpp"

namespace lkrva::runs {
namespace {

using data::testing::Backend;

/// A survey's columns and rows: "id, well, JS, JXJ, FWJ" in SQL.
struct Survey {
  std::string js_type, reading_type;
  std::vector<std::string> rows;
  std::string filter;
};

/// What one way of answering left behind.
struct Filled {
  bool from_held_rows = false;
  bool held_by_key = false;
  std::size_t incomplete = 0;
  std::vector<trajectory::SurveyRecord> stations;
  std::vector<std::vector<data::Value>> table;  ///< id, JS, JXJ, FWJ by id
};

class SurveyTableOnBackend : public data::testing::BackendTest {
 protected:
  void Make(const std::string& name, const Survey& s) {
    Exec("DROP TABLE IF EXISTS " + name);
    Exec("CREATE TABLE " + name + " (id INTEGER PRIMARY KEY, well VARCHAR(4), JS " + s.js_type +
         ", JXJ " + s.reading_type + ", FWJ " + s.reading_type + ")");
    for (const std::string& r : s.rows) Exec("INSERT INTO " + name + " VALUES (" + r + ")");
  }

  /// The fill pass and the stations read on a fresh copy of `s`, answered
  /// from held rows when `held` allows it; committed, then read back.
  Filled Fill(const Survey& s, bool held) {
    const std::string name = table_ + (held ? "_h" : "_s");
    Make(name, s);
    params::ParameterSet p = testing::PinyinParameters(cs_, name);
    p.FilterStr = s.filter;
    Filled out;
    {
      data::SurveyTable t(p, {data::CommitPolicy::kEverySecond, held});
      t.OpenSurvey();
      out.from_held_rows = t.AnswersFromHeldRows();
      out.incomplete = FillTableReadings(t);
      trajectory::StationArrays stations;
      std::vector<trajectory::Reading> readings;
      t.ReadStations(stations, 0, &readings);
      for (std::size_t k = 1; k < stations.size(); ++k)
        out.stations.push_back({stations.JSArray[k], readings[k].JXJ, readings[k].FWJ});
      out.held_by_key = t.HeldByKey();
      t.Finish();
    }
    std::unique_ptr<data::Database> db = Connect();
    data::Query q(*db);
    q.Open("SELECT id, JS, JXJ, FWJ FROM " + name + " ORDER BY id");
    for (; !q.Eof(); q.Next()) {
      out.table.push_back({q.FieldByName("id").Raw(), q.FieldByName("JS").Raw(),
                           q.FieldByName("JXJ").Raw(), q.FieldByName("FWJ").Raw()});
    }
    return out;
  }

  /// Fills `s` both ways; the held rows answered as `expect_held` says.
  void ExpectSameBothWays(const Survey& s, std::optional<bool> expect_held) {
    const Filled by_statements = Fill(s, false);
    const Filled by_held_rows = Fill(s, true);
    EXPECT_FALSE(by_statements.from_held_rows);
    if (expect_held) {
      EXPECT_EQ(by_held_rows.from_held_rows, *expect_held);
    }
    EXPECT_GT(by_statements.incomplete, 0u);
    EXPECT_EQ(by_held_rows.incomplete, by_statements.incomplete);
    ASSERT_EQ(by_held_rows.stations.size(), by_statements.stations.size());
    for (std::size_t i = 0; i < by_statements.stations.size(); ++i) {
      SCOPED_TRACE("station " + std::to_string(i + 1));
      EXPECT_EQ(by_held_rows.stations[i].JS, by_statements.stations[i].JS);
      EXPECT_EQ(by_held_rows.stations[i].JXJ, by_statements.stations[i].JXJ);
      EXPECT_EQ(by_held_rows.stations[i].FWJ, by_statements.stations[i].FWJ);
    }
    ASSERT_EQ(by_held_rows.table.size(), by_statements.table.size());
    for (std::size_t i = 0; i < by_statements.table.size(); ++i) {
      SCOPED_TRACE("row " + std::to_string(i + 1));
      for (std::size_t c = 0; c < 4; ++c) {
        EXPECT_EQ(by_held_rows.table[i][c], by_statements.table[i][c])
            << "column " << c << ": " << data::ValueToText(by_held_rows.table[i][c], '.') << " vs "
            << data::ValueToText(by_statements.table[i][c], '.');
      }
    }
  }
};

/// Two wells interleaved in depth; well A's first and last records lack
/// readings, three in a row lack some, twins share a depth (one complete,
/// one not, in either order), and two depths need all 17 digits, so their
/// 15-digit text in the statements is not the stored double (rounded down
/// and up). With twins the held rows stand aside (records of equal depth
/// come in whatever order the database gives); kTwoWellsNoTwins is the same
/// survey without the complete twins, which they answer.
const std::vector<std::string> kTwoWells = {
    "1, 'A', 100.12345678901234, NULL, NULL",
    "2, 'A', 100.12345678901234, 1.5, 15",
    "3, 'B', 110, 5, 50",
    "4, 'A', 150, 3, 30",
    "5, 'B', 160, NULL, 55",
    "6, 'A', 200, NULL, NULL",
    "7, 'A', 250, NULL, 40",
    "8, 'A', 300, 7, NULL",
    "9, 'B', 320, 9, 90",
    "10, 'A', 350, 8, 60",
    "11, 'A', 400, NULL, NULL",
    "12, 'A', 400, 10, 70",
    "13, 'A', 450.98765432109876, 11, 72",
    "14, 'A', 450.98765432109876, NULL, 80",
    "15, 'B', 480, 13, 77",
    "16, 'A', 500, 12, 75",
    "17, 'A', 550, NULL, NULL",
    "18, 'B', 560, NULL, NULL",
};

std::vector<std::string> WithoutIds(std::vector<std::string> rows, std::vector<std::string> ids) {
  std::erase_if(rows, [&](const std::string& r) {
    for (const std::string& id : ids)
      if (r.rfind(id + ",", 0) == 0) return true;
    return false;
  });
  return rows;
}
const std::vector<std::string> kTwoWellsNoTwins = WithoutIds(kTwoWells, {"2", "12", "13"});

TEST_P(SurveyTableOnBackend, held_rows_answer_as_the_statements_for_one_of_two_wells) {
  ExpectSameBothWays({"DOUBLE PRECISION", "DOUBLE PRECISION", kTwoWellsNoTwins, "well = 'A'"},
                     true);
  ExpectSameBothWays({"DOUBLE PRECISION", "DOUBLE PRECISION", kTwoWells, "well = 'A'"}, false);
}

TEST_P(SurveyTableOnBackend, held_rows_answer_as_the_statements_for_both_wells) {
  ExpectSameBothWays({"DOUBLE PRECISION", "DOUBLE PRECISION", kTwoWellsNoTwins, ""}, true);
  ExpectSameBothWays({"DOUBLE PRECISION", "DOUBLE PRECISION", kTwoWells, ""}, false);
}

// Two complete records share the depth nearest above a gap, with
// different readings. "order by JS desc" leaves their order to the
// database (without an index on JS all three backends give the first in
// the main statement's order, SQLite with an index the last), so no
// choice of held rows could match every table: they stand aside.
TEST_P(SurveyTableOnBackend, complete_twins_above_a_gap_answer_as_the_statements) {
  std::vector<std::string> rows = {"1, 'A', 100, 1, 10", "2, 'A', 200, 2, 20", "3, 'A', 200, 3, 30",
                                   "4, 'A', 300, NULL, NULL", "5, 'A', 400, 5, 50"};
  ExpectSameBothWays({"DOUBLE PRECISION", "DOUBLE PRECISION", rows, ""}, false);
}

// A table whose records have a one-column key is held as compact arrays
// and written by key; one with a two-column key as a snapshot of every
// column. A whole-table run leaves both with the same values, column for
// column, also where text columns take readings and results.
TEST_P(SurveyTableOnBackend, held_by_key_and_as_a_snapshot_write_the_same) {
  const std::string columns =
      "id INTEGER NOT NULL, well VARCHAR(4) NOT NULL, JS DOUBLE PRECISION, JXJ VARCHAR(30), "
      "FWJ DOUBLE PRECISION, CZJS VARCHAR(30), X DOUBLE PRECISION, Y DOUBLE PRECISION, "
      "BHFW DOUBLE PRECISION, BHJ DOUBLE PRECISION, JYQL VARCHAR(30)";
  const std::string rows =
      " (id, well, JS, JXJ, FWJ) VALUES (1, 'A', 100, '1.5', 10), (2, 'A', 150, NULL, NULL),"
      " (3, 'A', 200.12345678901234, '3', NULL), (4, 'A', 250, NULL, 40), (5, 'A', 300, '5', 50)";
  const bool sqlite = GetParam() == Backend::kSqlite;
  Exec("DROP TABLE IF EXISTS " + table_ + "_k");
  Exec("DROP TABLE IF EXISTS " + table_ + "_v");
  Exec("CREATE TABLE " + table_ + "_k (" + columns + ", PRIMARY KEY (id))");
  Exec("CREATE TABLE " + table_ + "_v (" + columns + ", PRIMARY KEY (id, well))" +
       (sqlite ? " WITHOUT ROWID" : ""));
  std::vector<std::vector<data::Value>> tables[2];
  bool by_key[2] = {false, false};
  for (int t = 0; t < 2; ++t) {
    const std::string name = table_ + (t == 0 ? "_k" : "_v");
    Exec("INSERT INTO " + name + rows);
    params::ParameterSet p = testing::PinyinParameters(cs_, name, -2.5);
    {
      data::SurveyTable probe(p);
      probe.OpenSurvey();
      by_key[t] = probe.HeldByKey();
    }
    testing::Module m(p);
    m.Table();
    ASSERT_FALSE(m.outcome.failed) << m.outcome.cause;
    std::unique_ptr<data::Database> db = Connect();
    data::Query q(*db);
    q.Open("SELECT JS, JXJ, FWJ, CZJS, X, Y, BHFW, BHJ, JYQL FROM " + name + " ORDER BY id");
    for (; !q.Eof(); q.Next()) {
      std::vector<data::Value> row;
      for (const char* c : {"JS", "JXJ", "FWJ", "CZJS", "X", "Y", "BHFW", "BHJ", "JYQL"})
        row.push_back(q.FieldByName(c).Raw());
      tables[t].push_back(row);
    }
  }
  EXPECT_TRUE(by_key[0]);
  EXPECT_FALSE(by_key[1]);
  ASSERT_EQ(tables[0].size(), 5u);
  ASSERT_EQ(tables[0].size(), tables[1].size());
  for (std::size_t i = 0; i < tables[0].size(); ++i) {
    for (std::size_t c = 0; c < tables[0][i].size(); ++c) {
      EXPECT_EQ(tables[0][i][c], tables[1][i][c])
          << "row " << i + 1 << " column " << c << ": " << data::ValueToText(tables[0][i][c], '.')
          << " vs " << data::ValueToText(tables[1][i][c], '.');
    }
  }
}

// Where held rows could compare otherwise than the database, the
// statements answer, and the result is the same.
TEST_P(SurveyTableOnBackend, a_depth_held_as_text_is_left_to_the_statements) {
  if (GetParam() == Backend::kPostgres)
    GTEST_SKIP() << "a PostgreSQL number column holds no text (see the NUMERIC case)";
  // A column without a type keeps the text as it was given.
  std::vector<std::string> rows = {"1, 'A', 100, 1, 10", "2, 'A', 200, NULL, 20",
                                   "3, 'A', '250', 3, 30", "4, 'A', 300, NULL, NULL",
                                   "5, 'A', 400, 5, 50"};
  ExpectSameBothWays({"", "DOUBLE PRECISION", rows, ""}, false);
}

TEST_P(SurveyTableOnBackend, a_decimal_depth_column_is_left_to_the_statements_on_postgres) {
  std::vector<std::string> rows = {"1, 'A', 100.5, NULL, 10", "2, 'A', 200.25, 2, 20",
                                   "3, 'A', 250, NULL, NULL", "4, 'A', 300.125, 4, NULL",
                                   "5, 'A', 400, 5, 50"};
  ExpectSameBothWays({"NUMERIC(12,4)", "DOUBLE PRECISION", rows, ""},
                     GetParam() == Backend::kPostgres ? std::optional<bool>(false) : std::nullopt);
}

TEST_P(SurveyTableOnBackend, an_empty_text_reading_is_left_to_the_statements) {
  std::vector<std::string> rows = {"1, 'A', 100, '1', '10'", "2, 'A', 200, '', '20'",
                                   "3, 'A', 250, '3', NULL", "4, 'A', 300, NULL, '40'",
                                   "5, 'A', 400, '5', '50'"};
  ExpectSameBothWays({"DOUBLE PRECISION", "VARCHAR(20)", rows, ""}, false);
}

INSTANTIATE_TEST_SUITE_P(backends, SurveyTableOnBackend,
                         ::testing::ValuesIn(data::testing::AllBackends()),
                         data::testing::BackendName);

}  // namespace
}  // namespace lkrva::runs
