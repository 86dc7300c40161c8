// The run's connection and query operations over an SQLite survey.
#include "data/data_module.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "backends.hpp"
#include "data/error.hpp"
#include "data/statements.hpp"

namespace lkrva::data::testing {
namespace {

using ::testing::HasSubstr;

// Shown records one call the run made to its message box: text, caption and flags, kept in call
// order so a test can check that a failure showed exactly one warning and what it said.
struct Shown {
  std::string text, caption;
  unsigned flags;
};

// Each test gets its own SQLite file, named after the test, holding table cxb: depths 100, 150,
// 120 and 200; holes A, A, B, A. The row at 150 has no JXJ or FWJ reading.
class DataModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string path =
        FreshSqliteFile(::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The table is created and filled through a separate Database with '.' as the separator; p_
    // then points the run at the same file through the same connection string.
    Database db("Provider=SQLite;Data Source=" + path, '.');
    db.Driver().Execute("create table cxb (JS real, JXJ real, FWJ real, hole text)", {});
    db.Driver().Execute(
        "insert into cxb values (100, 1, 350, 'A'), (150, null, null, 'A'), (120, 2, 20, 'B'), "
        "(200, 3, 10, 'A')",
        {});
    p_.ADOConString = "Provider=SQLite;Data Source=" + path;
    p_.Tablename = "cxb";
    p_.JS = "JS";
    p_.JXJ = "JXJ";
    p_.FWJ = "FWJ";
  }
  // The box function appends each call to shown_ instead of showing anything; it captures this, so
  // it must not be kept past the fixture.
  MessageBoxFn Recorder() {
    return [this](const std::string& t, const std::string& c, unsigned f) {
      shown_.push_back({t, c, f});
    };
  }

  params::ParameterSet p_;
  DataState s_;
  std::vector<Shown> shown_;
};

TEST_F(DataModuleTest, a_run_opens_filters_writes_and_closes) {
  p_.FilterStr = "hole='A'";
  OpenConnection(s_, p_.ADOConString);
  ASSERT_TRUE(s_.ADOConn && s_.MainQuery && s_.UpdateQuery && s_.LookupQuery && s_.RecordQuery);
  OpenMainQuery(s_.MainQuery.get(), p_, Recorder());
  EXPECT_TRUE(shown_.empty());
  // The filter hole='A' keeps the rows at 100, 150 and 200 and leaves out the one at 120 (hole B),
  // which gives 3.
  EXPECT_EQ(s_.MainQuery->RecordCount(), 3);
  // The lookup's statement carries the filter: the database leaves hole B
  // out, and the filter on the result keeps what it shows.
  RunQuery(UpperNeighbourStatement(p_, 150), s_.LookupQuery.get());
  // The upper neighbour of 150 is the deepest row above it with both readings present, because the
  // statement sorts in descending order; 120 would qualify but is hole B.
  EXPECT_EQ(s_.LookupQuery->FieldByName("JS").AsDouble(), 100);
  ApplyFilter(s_.LookupQuery.get(), p_);
  EXPECT_EQ(s_.LookupQuery->RecordCount(), 1);
  EXPECT_EQ(s_.LookupQuery->FieldByName("JS").AsDouble(), 100);
  // RecordStatement finds the row at 150. The texts given to JXJ and FWJ are read as numbers, and
  // Post writes them at once, so RecordQuery opened afterwards reads FWJ as "180".
  RunQuery(RecordStatement(p_, 150), s_.UpdateQuery.get());
  ApplyFilter(s_.UpdateQuery.get(), p_);
  s_.UpdateQuery->Edit();
  s_.UpdateQuery->FieldByName("JXJ").SetText("1.5");
  s_.UpdateQuery->FieldByName("FWJ").SetText("180");
  s_.UpdateQuery->Post();
  RunQuery(RecordStatement(p_, 150), s_.RecordQuery.get());
  EXPECT_EQ(s_.RecordQuery->FieldByName("FWJ").AsText(), "180");
  CloseConnection(s_);
  // CloseConnection resets the connection and all four queries.
  EXPECT_FALSE(s_.ADOConn || s_.MainQuery || s_.UpdateQuery || s_.LookupQuery || s_.RecordQuery);
  CloseConnection(s_);  // nothing left to do
}

TEST_F(DataModuleTest, main_statement_failures_show_the_warning_only) {
  OpenConnection(s_, p_.ADOConString);
  // Both filters reach the database and fail there: blanks give "where    order by", which SQL
  // refuses, and nosuch is not a column of cxb.
  for (const char* filter : {"   ", "nosuch = 1"}) {
    shown_.clear();
    p_.FilterStr = filter;
    OpenMainQuery(s_.MainQuery.get(), p_, Recorder());
    ASSERT_EQ(shown_.size(), 1u) << filter;
    EXPECT_EQ(shown_[0].text, "数据初始化失败！");
    EXPECT_EQ(shown_[0].caption, "警告");
    EXPECT_EQ(shown_[0].flags, kMbIconWarning);
    // The failed main query stays inactive, so the run's next step throws DataError instead of
    // reading an earlier result.
    EXPECT_FALSE(s_.MainQuery->Active());
    EXPECT_THROW(s_.MainQuery->RecordCount(), DataError);  // the run's next step fails
  }
  shown_.clear();
  // A null query also ends in the single warning.
  OpenMainQuery(nullptr, p_, Recorder());
  EXPECT_EQ(shown_.size(), 1u);
}

// The cause callback gets the database's own error text. The shared vector told records it and the
// box text in call order, which shows the cause comes first.
TEST_F(DataModuleTest, a_main_statement_failure_hands_over_its_cause_before_the_warning) {
  OpenConnection(s_, p_.ADOConString);
  struct Case {
    const char* what;
    std::string table, depth_column, filter, cause;
  };
  // Each case breaks the main statement in a different place: the table, the depth column in ORDER
  // BY, or the WHERE condition.
  const Case cases[] = {
      {"a misspelt table", "cxbb", "JS", "", "no such table: cxbb"},
      {"a misspelt depth column", "cxb", "JSS", "", "no such column: JSS"},
      {"a filter the database refuses", "cxb", "JS", "nosuch = 1", "no such column: nosuch"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> told;  // causes and boxes, in order
    p_.Tablename = c.table;
    p_.JS = c.depth_column;
    p_.FilterStr = c.filter;
    OpenMainQuery(
        s_.MainQuery.get(), p_,
        [&](const std::string& text, const std::string&, unsigned) { told.push_back(text); },
        [&](const std::string& cause) { told.push_back("cause: " + cause); });
    ASSERT_EQ(told.size(), 2u) << c.what;
    EXPECT_THAT(told[0], HasSubstr("cause: ")) << c.what;
    EXPECT_THAT(told[0], HasSubstr(c.cause)) << c.what;
    EXPECT_EQ(told[1], "数据初始化失败！") << c.what;
  }
}

// "hole in ('A')" is valid SQL, so the database runs the main statement with it. The filter
// language has no IN, so only ApplyFilter refuses it, quoting the filter.
TEST_F(DataModuleTest, an_sql_condition_that_is_no_filter_fails_at_apply_filter) {
  p_.FilterStr = "hole in ('A')";
  OpenConnection(s_, p_.ADOConString);
  OpenMainQuery(s_.MainQuery.get(), p_, Recorder());
  EXPECT_TRUE(shown_.empty());
  EXPECT_EQ(s_.MainQuery->RecordCount(), 3);
  RunQuery(RecordStatement(p_, 100), s_.LookupQuery.get());
  EXPECT_THAT([&] { ApplyFilter(s_.LookupQuery.get(), p_); },
              ::testing::ThrowsMessage<DataError>(HasSubstr("filter \"hole in ('A')\"")));
  // An empty filter string leaves the result unfiltered.
  p_.FilterStr = "";
  ApplyFilter(s_.LookupQuery.get(), p_);  // empty: nothing happens
  EXPECT_FALSE(s_.LookupQuery->Filtered());
}

TEST_F(DataModuleTest, a_failed_connect_leaves_nothing_open) {
  // A provider other than SQLite throws and leaves every handle null, so RunQuery on the null
  // MainQuery throws DataError and CloseConnection has nothing to close.
  EXPECT_THROW(OpenConnection(s_, "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x.mdb"), DataError);
  EXPECT_FALSE(s_.ADOConn || s_.MainQuery);
  EXPECT_THROW(RunQuery("select 1", s_.MainQuery.get()), DataError);
  CloseConnection(s_);
}

}  // namespace
}  // namespace lkrva::data::testing
