// The run's statements, character for character.
#include "data/statements.hpp"

#include <gtest/gtest.h>

namespace lkrva::data {
namespace {

params::ParameterSet Params(const char* filter) {
  params::ParameterSet p;
  p.Tablename = "cxb";
  p.FilterStr = filter;
  p.JS = "JS";
  p.JXJ = "JXJ";
  p.FWJ = "FWJ";
  return p;
}

TEST(statements, main_statement_with_and_without_filter) {
  EXPECT_EQ(MainStatement(Params("")), "select * from cxb order by JS");
  EXPECT_EQ(MainStatement(Params("hole='A1'")), "select * from cxb where hole='A1' order by JS");
  // Blanks are a filter: the database, not we, refuses them.
  EXPECT_EQ(MainStatement(Params("  ")), "select * from cxb where    order by JS");
}

TEST(statements, per_record_and_neighbour_statements_with_the_depth_as_text) {
  const auto p = Params("");
  // The depth is written with a point whatever the user's decimal
  // separator: these statements once carried "JS=12,5" under a comma
  // locale, which no database reads as a depth (the 12.5 case used to
  // expect that text).
  const struct {
    double depth;
    const char* record;
    const char* upper;
    const char* lower;
  } cases[] = {
      {150, "select * from cxb where  JS=150 order by JS",
       "select * from cxb where   (FWJ is not null) and (JXJ is not null) and JS<150 order by JS "
       "desc",
       "select * from cxb where   (FWJ is not null) and (JXJ is not null) and JS>150 order by JS"},
      {12.5, "select * from cxb where  JS=12.5 order by JS",
       "select * from cxb where   (FWJ is not null) and (JXJ is not null) and JS<12.5 order by JS "
       "desc",
       "select * from cxb where   (FWJ is not null) and (JXJ is not null) and JS>12.5 order by JS"},
      {0.1 + 0.2, "select * from cxb where  JS=0.3 order by JS",
       "select * from cxb where   (FWJ is not null) and (JXJ is not null) and JS<0.3 order by JS "
       "desc",
       "select * from cxb where   (FWJ is not null) and (JXJ is not null) and JS>0.3 order by JS"},
      {-5E-5, "select * from cxb where  JS=-5E-5 order by JS",
       "select * from cxb where   (FWJ is not null) and (JXJ is not null) and JS<-5E-5 order by JS "
       "desc",
       "select * from cxb where   (FWJ is not null) and (JXJ is not null) and JS>-5E-5 order by "
       "JS"},
      {1234.0625, "select * from cxb where  JS=1234.0625 order by JS",
       "select * from cxb where   (FWJ is not null) and (JXJ is not null) and JS<1234.0625 order "
       "by JS desc",
       "select * from cxb where   (FWJ is not null) and (JXJ is not null) and JS>1234.0625 order "
       "by JS"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RecordStatement(p, c.depth), c.record);
    EXPECT_EQ(UpperNeighbourStatement(p, c.depth), c.upper);
    EXPECT_EQ(LowerNeighbourStatement(p, c.depth), c.lower);
  }
}

// The filter is the condition of these statements too, in parentheses, so
// that the database selects their records as it selects the main
// statement's, and a filter of several terms binds as one.
TEST(statements, per_record_and_neighbour_statements_carry_the_filter) {
  const struct {
    const char* filter;
    const char* record;
    const char* upper;
    const char* lower;
  } cases[] = {
      {"hole='A1'", "select * from cxb where  JS=150 and (hole='A1') order by JS",
       "select * from cxb where   (FWJ is not null) and (JXJ is not null) and JS<150 and "
       "(hole='A1') order by JS desc",
       "select * from cxb where   (FWJ is not null) and (JXJ is not null) and JS>150 and "
       "(hole='A1') order by JS"},
      {"hole like 'A%' or hole is null",
       "select * from cxb where  JS=150 and (hole like 'A%' or hole is null) order by JS",
       "select * from cxb where   (FWJ is not null) and (JXJ is not null) and JS<150 and "
       "(hole like 'A%' or hole is null) order by JS desc",
       "select * from cxb where   (FWJ is not null) and (JXJ is not null) and JS>150 and "
       "(hole like 'A%' or hole is null) order by JS"},
  };
  for (const auto& c : cases) {
    const auto p = Params(c.filter);
    EXPECT_EQ(RecordStatement(p, 150), c.record);
    EXPECT_EQ(UpperNeighbourStatement(p, 150), c.upper);
    EXPECT_EQ(LowerNeighbourStatement(p, 150), c.lower);
  }
}

}  // namespace
}  // namespace lkrva::data
