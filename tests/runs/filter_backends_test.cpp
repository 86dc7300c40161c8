// A filtered run on every backend fills each missing reading from exactly
// the records that the database itself selects with the filter: a
// blank-padded CHAR column, LIKE's letter case (which the databases treat
// differently), NULLs in the filtered column, LIKE's _ and %.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "backends.hpp"
#include "data/query.hpp"
#include "pinyin_parameters.hpp"
#include "run_module.hpp"
#include "runs/single_depth_run.hpp"
#include "runs/whole_table_run.hpp"
#include "text/number_text.hpp"
#include "trajectory/interpolation.hpp"

namespace lkrva::runs {
namespace {

class FilteredRunOnBackend : public data::testing::BackendTest {};

struct Station {
  int id;
  const char* hole;  // in a CHAR(10) column: PostgreSQL pads it with blanks
  const char* note;  // nullptr: NULL
  const char* code;  // text that reads as 7 in several ways
  double JS;
  std::optional<double> JXJ, FWJ;
};

// Two wells that differ only in letter case, a third that LIKE's _ takes in,
// and a fourth; missing readings in each, NULL notes among them.
const Station kStations[] = {
    {1, "A-1", "ok", "7", 100, 10, 20},
    {2, "a-1", "ok", "07", 150, 80, 200},
    {3, "A-1", nullptr, "7", 200, std::nullopt, std::nullopt},
    {4, "AB1", "ok", nullptr, 225, 50, 100},
    {5, "a-1", nullptr, "7", 250, 70, 300},
    {6, "A-1", "x", "07", 300, 30, 40},
    {7, "AB1", nullptr, "7", 350, std::nullopt, 60},
    {8, "A-1", "ok", "7", 400, 40, 50},
    {9, "a-1", "ok", "7.0", 420, std::nullopt, 10},
    {10, "B-2", "ok", "7", 450, 5, 5},
    {11, "A-1", nullptr, "7", 500, std::nullopt, std::nullopt},
    {12, "A-1", "ok", "07", 600, 60, 70},
};

std::string Sql(const char* text) { return text ? "'" + std::string(text) + "'" : "NULL"; }
std::string Sql(std::optional<double> v) {
  return v ? text::FormatNumber(*v, '.') : std::string("NULL");
}

double Fifteen(double v) { return *text::ParseNumber(text::FormatNumber(v, '.'), '.'); }

TEST_P(FilteredRunOnBackend, neighbours_are_the_records_the_database_selects) {
  const bool sqlite = GetParam() != data::testing::Backend::kPostgres;
  // A pattern ends in % for the blanks of CHAR(10) where the database keeps
  // them for LIKE (PostgreSQL).
  std::vector<const char*> filters = {
      "hole = 'A-1'",
      "hole like 'A-%'",
      "hole like 'A_1%'",
      "note <> 'x'",
      "note is null or hole = 'AB1'",
      "not (note = 'x') and hole like '%-1%'",
  };
  // Text against a number: SQLite compares the texts ("07" is not 7),
  // LKRVA's own evaluator would read them as numbers. PostgreSQL refuses
  // the comparison.
  if (sqlite) filters.push_back("code = 7");

  for (const char* filter : filters) {
    SCOPED_TRACE(filter);
    Exec("DROP TABLE IF EXISTS " + table_);
    Exec("CREATE TABLE " + table_ +
         " (id INTEGER PRIMARY KEY, hole CHAR(10), note VARCHAR(20), code VARCHAR(10),"
         " JS DOUBLE PRECISION, JXJ DOUBLE PRECISION, FWJ DOUBLE PRECISION,"
         " CZJS DOUBLE PRECISION, X DOUBLE PRECISION, Y DOUBLE PRECISION,"
         " BHFW DOUBLE PRECISION, BHJ DOUBLE PRECISION, JYQL DOUBLE PRECISION)");
    for (const Station& s : kStations)
      Exec("INSERT INTO " + table_ + " (id, hole, note, code, JS, JXJ, FWJ) VALUES (" +
           std::to_string(s.id) + ", " + Sql(s.hole) + ", " + Sql(s.note) + ", " + Sql(s.code) +
           ", " + Sql(s.JS) + ", " + Sql(s.JXJ) + ", " + Sql(s.FWJ) + ")");

    // What the database selects with the filter, filled as the engine
    // fills a survey, each pair as stored (15 digits).
    std::set<int> selected;
    {
      std::unique_ptr<data::Database> db = Connect();
      data::Query q(*db);
      q.Open("SELECT id FROM " + table_ + " WHERE " + filter);
      for (; !q.Eof(); q.Next()) selected.insert(static_cast<int>(q.FieldByName("id").AsDouble()));
    }
    std::vector<trajectory::PartialRecord> survey;
    std::vector<int> ids;
    for (const Station& s : kStations) {
      if (!selected.contains(s.id)) continue;
      survey.push_back({s.JS, s.JXJ, s.FWJ});
      ids.push_back(s.id);
    }
    ASSERT_GT(trajectory::FillMissingReadings(survey, Fifteen), 0u);
    std::map<int, trajectory::PartialRecord> expected;
    for (std::size_t i = 0; i < ids.size(); ++i) expected.emplace(ids[i], survey[i]);

    params::ParameterSet p = testing::PinyinParameters(cs_, table_, 0);
    p.FilterStr = filter;
    testing::Module m(p);
    m.Table();
    ASSERT_TRUE(m.ui.messages.empty()) << m.ui.messages[0].text;
    ASSERT_EQ(m.ui.progress.size(), 1u);
    EXPECT_EQ(m.ui.progress[0].steps, static_cast<int>(selected.size()));

    std::unique_ptr<data::Database> db = Connect();
    data::Query q(*db);
    q.Open("SELECT * FROM " + table_ + " ORDER BY id");
    for (const Station& s : kStations) {
      SCOPED_TRACE(s.id);
      ASSERT_FALSE(q.Eof());
      const auto found = expected.find(s.id);
      if (found == expected.end()) {  // another well: left as it was
        EXPECT_EQ(q.FieldByName("JXJ").IsNull(), !s.JXJ);
        EXPECT_EQ(q.FieldByName("FWJ").IsNull(), !s.FWJ);
        EXPECT_TRUE(q.FieldByName("CZJS").IsNull());
      } else {
        EXPECT_EQ(q.FieldByName("JXJ").AsDouble(), *found->second.JXJ);
        EXPECT_EQ(q.FieldByName("FWJ").AsDouble(), *found->second.FWJ);
        EXPECT_FALSE(q.FieldByName("CZJS").IsNull());
      }
      q.Next();
    }

    // The single-depth run hands back the pair the table holds for a
    // filled record of the filter.
    for (const Station& s : kStations) {
      if (!selected.contains(s.id) || (s.JXJ && s.FWJ)) continue;
      const std::optional<StationResult> one = m.Record(s.JS);
      ASSERT_TRUE(one) << (m.ui.messages.empty() ? std::string() : m.ui.messages.back().text);
      EXPECT_EQ(one->JXJ, *expected.at(s.id).JXJ);
      EXPECT_EQ(one->FWJ, *expected.at(s.id).FWJ);
      break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(backends, FilteredRunOnBackend,
                         ::testing::ValuesIn(data::testing::AllBackends()),
                         data::testing::BackendName);

}  // namespace
}  // namespace lkrva::runs
