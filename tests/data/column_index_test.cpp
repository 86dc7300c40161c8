// Whether the depth column leads an index, asked of each database's catalogue.
#include <gtest/gtest.h>

#include "backends.hpp"
#include "data/column_index.hpp"

namespace lkrva::data::testing {
namespace {

class ColumnIndexTest : public BackendTest {
 protected:
  std::optional<bool> Leads(const std::string& table, const std::string& column) {
    return ColumnLeadsAnIndex(setup_->Driver(), table, column);
  }
  void MakeBareTable() {
    Exec("CREATE TABLE " + table_ +
         " (id INTEGER PRIMARY KEY, js DOUBLE PRECISION, jxj DOUBLE PRECISION)");
  }
};

TEST_P(ColumnIndexTest, a_column_without_an_index_is_told_apart_from_one_with) {
  MakeBareTable();
  EXPECT_EQ(Leads(table_, "js"), false);
  EXPECT_EQ(Leads(table_, "id"), true);  // the primary key (on SQLite the rowid)
  Exec("CREATE INDEX " + table_ + "_second ON " + table_ + " (jxj, js)");
  EXPECT_EQ(Leads(table_, "js"), false) << "js is only the second column of that index";
  Exec("CREATE INDEX " + table_ + "_js ON " + table_ + " (js)");
  // Names as they stand in SQL: any case unquoted, or quoted.
  for (const char* column : {"js", "JS", "\"js\""})
    EXPECT_EQ(Leads(table_, column), true) << column;
  EXPECT_EQ(Leads("\"" + table_ + "\"", "js"), true);
}

TEST_P(ColumnIndexTest, names_the_catalogue_does_not_know_give_no_answer) {
  MakeBareTable();
  EXPECT_EQ(Leads(table_ + "_nosuch", "js"), std::nullopt);
  EXPECT_EQ(Leads(table_, "nosuch"), std::nullopt);
  EXPECT_EQ(Leads(table_ + " t", "js"), std::nullopt);
  EXPECT_EQ(Leads(table_, "js + 1"), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(on, ColumnIndexTest, ::testing::ValuesIn(AllBackends()), BackendName);

}  // namespace
}  // namespace lkrva::data::testing
