// A run's columns and statement texts, checked before anything is opened.
#include "data/run_parameters.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "data/error.hpp"

namespace lkrva::data {
namespace {

using ::testing::HasSubstr;

// Ten distinct column names and table survey pass every check. Each case changes only the fields
// it is about.
params::ParameterSet Pinyin() {
  params::ParameterSet p;
  p.Tablename = "survey";
  p.JS = "JS";
  p.JXJ = "JXJ";
  p.FWJ = "FWJ";
  p.CZJS = "CZJS";
  p.X = "X";
  p.Y = "Y";
  p.BHFW = "BHFW";
  p.BHJ = "BHJ";
  p.JYQL = "JYQL";
  return p;
}

/// The message `check` raises for `p`, or "" when it passes.
template <typename Check>
std::string Refusal(Check check, const params::ParameterSet& p) {
  // Only DataError is caught; any other exception leaves the test and fails it.
  try {
    check(p);
  } catch (const DataError& e) {
    return e.what();
  }
  return "";
}

TEST(run_parameters, column_keys_are_names_as_the_database_compares_them) {
  // ColumnKey trims blanks, removes one pair of [], "" or `` quotes, and folds case, so every
  // spelling here keys to "depth".
  for (const char* same : {"depth", "DEPTH", " Depth ", "[Depth]", "\"DEPTH\"", "`depth`"})
    EXPECT_EQ(ColumnKey(same), "depth") << same;
  // Inside double quotes, a doubled quote stands for one quote.
  EXPECT_EQ(ColumnKey("\"a\"\"b\""), "a\"b");
  EXPECT_EQ(ColumnKey("[a b]"), "a b");
  // The keys are compared whole, so a name that only begins like another is a different column.
  EXPECT_NE(ColumnKey("depth2"), ColumnKey("depth"));
}

TEST(run_parameters, columns_that_would_overwrite_the_survey_or_each_other_are_refused) {
  const struct {
    // The function applies the case's change to a copy of Pinyin().
    void (*name)(params::ParameterSet&);
    const char* refusal;  // "" when the columns are sound
  } cases[] = {
      {[](params::ParameterSet&) {}, ""},
      {[](params::ParameterSet& p) { p.CZJS = "JS"; },
       "the result column CZJS=JS is the depth column: results written there would overwrite "
       "the survey"},
      {[](params::ParameterSet& p) { p.X = "JXJ"; },
       "the result column X=JXJ is the inclination column: results written there would "
       "overwrite the survey"},
      {[](params::ParameterSet& p) { p.JYQL = "[fwj]"; },
       "the result column JYQL=[fwj] is the azimuth column: results written there would "
       "overwrite the survey"},
      {[](params::ParameterSet& p) {
         // "Depth" and "\"DEPTH\"" both key to "depth", so BHJ clashes with JS; the message quotes
         // both names as written.
         p.JS = "Depth";
         p.BHJ = "\"DEPTH\"";
       },
       "the result column BHJ=\"DEPTH\" is the depth column JS=Depth: results written there "
       "would overwrite the survey"},
      {[](params::ParameterSet& p) { p.X = "Y"; },
       "the result columns X=Y and Y=Y are one column: one result would overwrite the other"},
      {[](params::ParameterSet& p) { p.BHFW = "bhj"; },
       "the result columns BHFW=bhj and BHJ=BHJ are one column: one result would overwrite the "
       "other"},
      {[](params::ParameterSet& p) { p.JXJ = "FWJ"; },
       "the input columns JXJ=FWJ and FWJ=FWJ are one column: a filled reading would overwrite "
       "the other input"},
      // Names that only look alike are different columns.
      {[](params::ParameterSet& p) {
         // JS2 and X_north key differently from JS and X, so this set passes.
         p.CZJS = "JS2";
         p.X = "X_north";
       },
       ""},
  };
  for (const auto& c : cases) {
    params::ParameterSet p = Pinyin();
    c.name(p);
    // CheckRunParameters must give the same message as CheckColumns, word for word, for each
    // column clash.
    EXPECT_EQ(Refusal(CheckColumns, p), c.refusal);
    EXPECT_EQ(Refusal(CheckRunParameters, p), c.refusal);
  }
}

// The table name, filter and column names are pasted into statements such as MainStatement, so
// each is refused if it could end the statement, open a comment, or leave a text or name unclosed.
TEST(run_parameters, no_text_can_cut_off_the_ordering_or_add_a_statement) {
  const struct {
    const char* table;
    const char* filter;
    const char* refusal;  // a part of the message; "" when the texts pass
  } cases[] = {
      // Filters of the filter language, whatever their texts hold.
      {"survey", "", ""},
      {"survey", "JS > 0", ""},
      {"survey", "hole = 'A--1; /* x */' and [my col] like 'a_%' and \"n\" is null", ""},
      {"survey", "note = 'it''s'", ""},
      {"survey", "   ", ""},  // left to the database, which refuses it
      // Comments and statement ends outside texts.
      {"survey", "JS > 0 --",
       "filter \"JS > 0 --\": \"--\" would turn the rest of the statement "
       "into a comment (at position 8)"},
      {"survey", "JS > 0 /* x */", "\"/*\" would turn the rest of the statement into a comment"},
      {"survey", "JS > 0; delete from survey", "\";\" would end the statement (at position 7)"},
      // SQL, but no filter: refused where it goes wrong.
      {"survey", "JS < 100 OR 1=1",
       "filter \"JS < 100 OR 1=1\": expected a column name at position 13"},
      {"survey", "JS in (30,60)",
       "filter \"JS in (30,60)\": expected a comparison (=, <>, !=, <, >, <=, >=), LIKE or IS "
       "at position 4"},
      // Names in the filter that not every database reads as names.
      {"survey", "[a'] = '--' or [b'] = 1", "the column name \"a'\": a ' in a name"},
      {"survey", "[x;y] = 1", "the column name \"x;y\": \";\" would end the statement"},
      // Texts a database with backslash escapes would end elsewhere.
      {"survey", "hole = 'a\\' or JS > 0", "has a backslash before a quote"},
      {"survey", "hole = 'a\\''b'", "has a backslash before a quote"},
      {"survey", "hole = 'a\\b'", ""},
      // Table names.
      {"[my survey]", "", ""},
      {"\"my \"\"survey\"\"\"", "", ""},
      {"wells.survey", "", ""},
      {"survey --", "", "the table name \"survey --\": \"--\" would turn the rest"},
      {"survey; drop table survey", "", "the table name \"survey; drop table survey\": \";\""},
      {"survey /* x", "", "\"/*\" would turn the rest of the statement into a comment"},
      {"survey where x = '", "", "a quote ' would begin a text"},
      {"[survey", "", "the [ is never closed"},
      {"\"survey\"\"", "", "the \" is never closed"},
  };
  for (const auto& c : cases) {
    params::ParameterSet p = Pinyin();
    p.Tablename = c.table;
    p.FilterStr = c.filter;
    const std::string refusal = Refusal(CheckStatementTexts, p);
    // An empty expected text means the table and filter must pass with no message.
    if (*c.refusal == '\0') {
      EXPECT_EQ(refusal, "") << c.table << " / " << c.filter;
    } else {
      EXPECT_THAT(refusal, HasSubstr(c.refusal)) << c.table << " / " << c.filter;
    }
  }
}

TEST(run_parameters, column_names_are_checked_like_the_table_name) {
  params::ParameterSet p = Pinyin();
  // Column names get the same comment check as the table name, and the message quotes the column
  // with its field.
  p.JS = "JS desc --";
  EXPECT_EQ(Refusal(CheckStatementTexts, p),
            "the column JS=\"JS desc --\": \"--\" would turn the rest of the statement into a "
            "comment");
  p = Pinyin();
  // The length 5 keeps the NUL and the x after it, which a plain string literal would cut off at
  // "FWJ".
  p.FWJ = std::string("FWJ\0x", 5);
  EXPECT_THAT(Refusal(CheckStatementTexts, p), HasSubstr("a NUL character"));
  p = Pinyin();
  // Brackets may enclose blanks and parentheses in a name.
  p.JXJ = "[Inc (deg)]";
  EXPECT_EQ(Refusal(CheckStatementTexts, p), "");
}

}  // namespace
}  // namespace lkrva::data
