// Parameters and circumstances that must never cost a run's data: result
// columns over the survey, filters that cut off the depth order, and a
// short lock held by another program.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "pinyin_parameters.hpp"
#include "recording_ui.hpp"
#include "run_module.hpp"
#include "runs/single_depth_run.hpp"
#include "runs/whole_table_run.hpp"
#include "survey_db.hpp"

namespace lkrva::runs {
namespace {

using testing::Module;
using testing::RecordingUi;
using testing::Row;
using testing::SurveyDb;

/// The one message the run showed, or "" (a failure when there were more).
std::string Message(const Module& m) {
  EXPECT_LE(m.ui.messages.size(), 1u);
  return m.ui.messages.empty() ? "" : m.ui.messages[0].text;
}

/// A survey stored deepest first: only the statements' ordering puts it in
/// depth order. With a gap, the station at 200 lacks both readings.
void AddOutOfOrder(SurveyDb& db, bool with_gap = true) {
  db.Add(300, 20, 60);
  if (with_gap) db.Add(200, std::nullopt, std::nullopt);
  db.Add(150, 10, 45);
  db.Add(100, 0, 0);
}

bool SameReadings(const std::vector<Row>& a, const std::vector<Row>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].JS != b[i].JS || a[i].JXJ != b[i].JXJ || a[i].FWJ != b[i].FWJ ||
        a[i].CZJS != b[i].CZJS || a[i].X != b[i].X || a[i].JYQL != b[i].JYQL)
      return false;
  return true;
}

TEST(run_inputs, result_columns_over_the_survey_or_each_other_fail_the_run_untouched) {
  const struct {
    void (*columns)(params::ParameterSet&);
    const char* message;
  } cases[] = {
      {[](params::ParameterSet& p) { p.CZJS = "JS"; },
       "计算失败：the result column CZJS=JS is the depth column: results written there would "
       "overwrite the survey"},
      {[](params::ParameterSet& p) { p.X = "jxj"; },
       "计算失败：the result column X=jxj is the inclination column: results written there "
       "would overwrite the survey"},
      {[](params::ParameterSet& p) { p.X = "[Y]"; },
       "计算失败：the result columns X=[Y] and Y=Y are one column: one result would overwrite "
       "the other"},
  };
  for (const auto& c : cases) {
    SurveyDb db("clash");
    AddOutOfOrder(db);
    const std::vector<Row> before = db.Rows();
    for (bool whole_table : {true, false}) {
      SCOPED_TRACE(c.message);
      Module m(testing::PinyinParameters(db.ConnectionString(), "survey"));
      c.columns(m.params);
      if (whole_table) {
        m.Table();
      } else {
        EXPECT_FALSE(m.Record(300));
      }
      EXPECT_EQ(Message(m), c.message);
      EXPECT_TRUE(SameReadings(db.Rows(), before));  // not even the missing pair is filled
    }
  }
}

// Refused before anything is opened: with a database that cannot be opened
// the message is still the one about the parameters.
TEST(run_inputs, parameters_are_refused_before_the_database_is_opened) {
  const struct {
    const char* filter;
    const char* result_column_X;
    const char* message;
  } cases[] = {
      {"", "JS",
       "计算失败：the result column X=JS is the depth column: results written there would "
       "overwrite the survey"},
      {"JS < 100 OR 1=1", "X",
       "计算失败：filter \"JS < 100 OR 1=1\": expected a column name at position 13 near "
       "\"1=1\""},
      {"JS in (30,60)", "X",
       "计算失败：filter \"JS in (30,60)\": expected a comparison (=, <>, !=, <, >, <=, >=), "
       "LIKE or IS at position 4 near \"in (30,60)\""},
  };
  for (const auto& c : cases) {
    Module m(testing::PinyinParameters("Provider=SQLite;Data Source=/nonexistent/dir/x.sqlite",
                                       "survey"));
    m.params.FilterStr = c.filter;
    m.params.X = c.result_column_X;
    m.Table();
    EXPECT_EQ(Message(m), c.message);
  }
}

// A complete survey: no fill pass looks at the filter on its own, so
// nothing but the check stands between such a filter and wrong results in
// every record.
TEST(run_inputs, a_filter_cannot_cut_off_the_depth_order) {
  for (const char* filter : {"JS > 0 --", "JS > 0 /*", "JS > 0; select 1"}) {
    SCOPED_TRACE(filter);
    SurveyDb db("comment");
    AddOutOfOrder(db, false);
    const std::vector<Row> before = db.Rows();
    Module table(testing::PinyinParameters(db.ConnectionString(), "survey"));
    table.params.FilterStr = filter;
    table.Table();
    EXPECT_EQ(Message(table).rfind("计算失败：filter \"" + std::string(filter) + "\": ", 0), 0u)
        << Message(table);
    Module record(table.params);
    EXPECT_FALSE(record.Record(300));
    EXPECT_EQ(Message(record), Message(table));
    EXPECT_TRUE(SameReadings(db.Rows(), before));
  }
}

/// Another connection that holds the write lock on `db` from now until
/// `hold` has passed.
class WriteLockHolder {
 public:
  WriteLockHolder(const SurveyDb& db, std::chrono::milliseconds hold) {
    const std::string prefix = "Provider=SQLite;Data Source=";
    const std::string path = db.ConnectionString().substr(prefix.size());
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) throw std::runtime_error("cannot open");
    sqlite3_busy_timeout(db_, 5000);  // its commit waits for a reader looking in
    Exec("BEGIN IMMEDIATE");
    thread_ = std::thread([this, hold] {
      std::this_thread::sleep_for(hold);
      // Never throws here: a commit that cannot get its lock only ends
      // the hold, and the run under test says what went wrong.
      if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    });
  }
  ~WriteLockHolder() {
    thread_.join();
    sqlite3_close(db_);
  }
  WriteLockHolder(const WriteLockHolder&) = delete;
  WriteLockHolder& operator=(const WriteLockHolder&) = delete;

 private:
  void Exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string(sql) + ": " + sqlite3_errmsg(db_));
  }
  sqlite3* db_ = nullptr;
  std::thread thread_;
};

// The fill pass starts writing while the main statement's read is still
// open; SQLite would refuse that at once, busy timeout or not.
TEST(run_inputs, runs_that_fill_readings_wait_for_a_short_write_lock) {
  for (const char* journal_mode : {"delete", "wal"}) {
    for (bool whole_table : {true, false}) {
      SCOPED_TRACE(std::string(journal_mode) + (whole_table ? " table" : " record"));
      SurveyDb db("locked");
      db.Exec(std::string("PRAGMA journal_mode=") + journal_mode);
      db.Add(100, 10, 40);
      db.Add(200, std::nullopt, 50);
      db.Add(300, 30, 60);
      Module m(testing::PinyinParameters(db.ConnectionString(), "survey"));
      {
        const WriteLockHolder other(db, std::chrono::milliseconds(300));
        if (whole_table) {
          m.Table();
        } else {
          EXPECT_TRUE(m.Record(300));
        }
      }
      EXPECT_EQ(Message(m), "");
      const std::vector<Row> rows = db.Rows();
      ASSERT_TRUE(rows[1].JXJ);
      EXPECT_EQ(*rows[1].JXJ, 20);
      EXPECT_EQ(*rows[1].FWJ, 50);
      EXPECT_EQ(rows[2].CZJS.has_value(), whole_table);
    }
  }
}

}  // namespace
}  // namespace lkrva::runs
