// The filter language: what parses, where errors are, and how rows match.
#include "data/filter.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "data/connection_string.hpp"
#include "data/error.hpp"

namespace lkrva::data {
namespace {

using ::testing::HasSubstr;

// Row values are matched to columns by position: row[i] is the value of kColumns[i]. The non-ASCII
// name checks that binding is not limited to ASCII names.
const std::vector<std::string> kColumns = {"JS", "JXJ", "note", "深度"};

// Parses the text, binds each name to its index in kColumns by a case-insensitive comparison, then
// evaluates the row. separator is the decimal separator used when text is read as a number. A
// parse or bind failure leaves this function as DataError.
bool Matches(const std::string& text, const std::vector<Value>& row, char separator = '.') {
  Filter f = Filter::Parse(text);
  f.Bind([](std::string_view name) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < kColumns.size(); ++i)
      if (EqualsIgnoreCase(kColumns[i], name)) return i;
    return std::nullopt;
  });
  return f.Matches(row, separator);
}

TEST(filter, evaluates_comparisons_like_and_null_logic) {
  // JS is the double 100, JXJ is NULL, note is "Hole A_1", and 深度 is the integer 7, so comparisons
  // cover double, NULL, text and integer values.
  const std::vector<Value> row = {100.0, Value{}, std::string("Hole A_1"), std::int64_t{7}};
  const struct {
    const char* filter;
    bool visible;
  } cases[] = {
      {"JS = 100", true},
      {"js=100.0 and [JS]>=1e2", true},
      {"\"JS\" <> 100", false},
      {"JS != 99.5", true},
      {"JS < 100 or JS > 100", false},
      {"JS <= 100 AND NOT JS < 100", true},
      {"(JS > 50) and (note like 'hole%')", true},  // LIKE ignores case
      {"note like '%a\\_1'", false},
      {"note like 'Hole __1'", true},
      {"note not like '%B%'", true},
      {"note = 'Hole A_1'", true},
      {"note > 'Hole'", true},
      {"JXJ is null", true},
      {"JXJ is not null", false},
      // NULL makes a comparison unknown, and unknown is never visible.
      {"JXJ = 0", false},
      {"not JXJ = 0", false},
      {"JXJ = 0 or JS = 100", true},
      {"JXJ = 0 and JS = 100", false},
      {"not (JXJ = 0 and JS = 1)", true},
      // Number against text: the text is read as a number, or is unknown.
      {"note = 1", false},
      {"not note = 1", false},
      {"JS = '100'", true},
      {"深度 = 7", true},
  };
  // The filter text is attached to each failure so a failing case can be found.
  for (const auto& c : cases) EXPECT_EQ(Matches(c.filter, row), c.visible) << c.filter;
}

// PostgreSQL keeps infinities and NaN in a double column. They have no
// number text, so LIKE on one is unknown, as on NULL: it neither fails the
// run ("cannot write NaN as a number") nor matches a made-up text.
TEST(filter, like_on_an_infinity_or_nan_is_unknown) {
  for (const double v :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity()}) {
    // Only JS is read; the other columns stay NULL.
    const std::vector<Value> row = {v, Value{}, Value{}, Value{}};
    EXPECT_FALSE(Matches("JS like '%'", row)) << v;
    EXPECT_FALSE(Matches("JS not like 'x'", row)) << v;
    // IS NOT NULL holds for these values, so the unknown LIKE ORed with true is visible.
    EXPECT_TRUE(Matches("JS like '%' or JS is not null", row)) << v;
  }
}

TEST(filter, text_read_as_number_uses_the_separator) {
  // With ',' as the separator, "12,5" reads as 12.5 and the comparison is true. With '.', the text
  // is not a number, so the comparison is unknown and the row is hidden.
  const std::vector<Value> row = {std::string("12,5"), Value{}, Value{}, Value{}};
  EXPECT_TRUE(Matches("JS = 12.5", row, ','));
  EXPECT_FALSE(Matches("JS = 12.5", row, '.'));
}

// Positions count from 1, so for "JS =" (four characters) position 5 is just past the end, where a
// value was expected.
TEST(filter, rejects_non_filters_saying_where) {
  const struct {
    const char* filter;
    const char* message;
  } cases[] = {
      {"", "expected a column name at position 1"},
      {"   ", "expected a column name at position 4"},
      {"JS =", "expected a number or a 'text' at position 5"},
      {"JS = 1 and", "expected a column name at position 11"},
      {"JS in (1,2)", "expected a comparison (=, <>, !=, <, >, <=, >=), LIKE or IS at position 4"},
      {"(JS = 1", "expected \")\" at position 8"},
      {"JS = 1 xor JS = 2", "expected AND, OR or the end of the filter at position 8"},
      {"note = 'abc", "expected the closing ' of the text at position 8"},
      {"JS is 5", "expected NULL after IS at position 7"},
      {"JS not = 5", "expected LIKE after NOT at position 8"},
      {"note like 5", "expected a 'pattern' after LIKE"},
      {"[JS = 1", "expected the closing ]"},
      {"JS = 1; delete from t", "expected AND, OR or the end of the filter at position 7"},
      {"1 = JS", "expected a column name at position 1"},
  };
  // A filter that parses is itself a failure, reported with its text; only DataError counts as a
  // refusal.
  for (const auto& c : cases) {
    try {
      Filter::Parse(c.filter);
      ADD_FAILURE() << c.filter;
    } catch (const DataError& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.message)) << c.filter;
    }
  }
}

// Deep nesting, a word of 100000 letters, 5001 ANDed comparisons and 5000 NOTs in a row must each
// be refused with DataError rather than fail in any other way.
TEST(filter, hostile_text_fails_cleanly) {
  EXPECT_THROW(Filter::Parse(std::string(100000, '(')), DataError);
  EXPECT_THROW(Filter::Parse(std::string(100000, 'n') + "ot"), DataError);
  std::string chain = "JS = 1";
  for (int i = 0; i < 5000; ++i) chain += " and JS = 1";
  EXPECT_THROW(Filter::Parse(chain), DataError);
  std::string nots;
  for (int i = 0; i < 5000; ++i) nots += "not ";
  EXPECT_THROW(Filter::Parse(nots + "JS = 1"), DataError);
}

// A filter of any length is quoted in messages by its beginning and length.
TEST(filter, a_huge_filter_is_cut_in_messages) {
  // The text is 19 + 1048576 + 6 characters before its last term, so the two filters are 1048610
  // and 1048611 characters long. Both lengths begin with "10486", and the message must stay under
  // 300 characters.
  const std::string huge = "JS = 1 AND note = '" + std::string(1 << 20, 'x') + "' AND ";
  // The first is refused by the parser at IN. The second parses but fails to bind nosuch, so both
  // error paths must cut the quoted filter.
  for (const std::string& text : {huge + "JS in (1)", huge + "nosuch = 1"}) {
    try {
      Matches(text, {100.0, Value{}, Value{}, Value{}});
      ADD_FAILURE() << "accepted";
    } catch (const DataError& e) {
      EXPECT_LT(std::string(e.what()).size(), 300u) << std::string(e.what()).substr(0, 300);
      EXPECT_THAT(e.what(), HasSubstr("xxx...\" (10486"));
    }
  }
}

TEST(filter, binding_a_missing_column_raises) {
  // The lookup finds no column, so Bind throws and names the column as it was written in the
  // filter.
  Filter f = Filter::Parse("depth > 1");
  try {
    f.Bind([](std::string_view) { return std::optional<std::size_t>(); });
    ADD_FAILURE();
  } catch (const DataError& e) {
    EXPECT_THAT(e.what(), HasSubstr("the result has no column depth"));
  }
}

TEST(filter, like_patterns) {
  const struct {
    const char* text;
    const char* pattern;
    bool match;
  } cases[] = {{"abc", "abc", true}, {"abc", "a%", true},  {"abc", "%c", true},
               {"abc", "_b_", true}, {"abc", "%%%", true}, {"", "%", true},
               {"abc", "ab", false}, {"abc", "a_", false}, {"aXbXc", "a%b%c", true},
               {"ABC", "a%c", true}, {"abcb", "%b", true}, {"ab", "a%b%", true}};
  // % matches any run, including an empty one, and _ matches exactly one character. Case is
  // ignored, and the whole text must match: "abc" does not match "ab".
  for (const auto& c : cases)
    EXPECT_EQ(LikeMatches(c.text, c.pattern), c.match) << c.text << " " << c.pattern;
}

}  // namespace
}  // namespace lkrva::data
