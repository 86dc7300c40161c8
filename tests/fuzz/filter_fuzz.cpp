// Filters: any text either parses or raises DataError with a short
// message; a parsed filter evaluates on any row; NOT of a filter is never
// true where the filter is; "(f) AND (f)" and "(f) OR (f)" agree with f;
// LIKE agrees with a plain dynamic-programming matcher.
//
// Input: the filter text, then optionally a NUL and bytes that make rows of
// kColumns values (each a tag byte: NULL, integer, double or text).
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/connection_string.hpp"
#include "data/error.hpp"
#include "data/filter.hpp"
#include "fuzz_check.hpp"

using lkrva::data::DataError;
using lkrva::data::Filter;
using lkrva::data::Value;

namespace {

constexpr std::size_t kColumns = 6;
// A message quotes the filter by its beginning only.
constexpr std::size_t kLongestMessage = 600;

/// Every name but "nosuch" is a column, picked by a hash of its letters'
/// upper case (names are case-blind).
std::optional<std::size_t> FindColumn(std::string_view name) {
  if (lkrva::data::EqualsIgnoreCase(name, "nosuch")) return std::nullopt;
  std::uint32_t h = 2166136261u;
  for (const char c : name) {
    h ^= static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(c)));
    h *= 16777619u;
  }
  return h % kColumns;
}

/// Parses and binds `text`; nothing when it is no filter (the message then
/// checked) or names a column the rows lack.
std::optional<Filter> Compile(std::string_view text) {
  try {
    Filter f = Filter::Parse(text);
    f.Bind(FindColumn);
    return f;
  } catch (const DataError& e) {
    const std::string message = e.what();
    LKRVA_FUZZ_CHECK(message.size() <= kLongestMessage, message.substr(0, kLongestMessage));
    return std::nullopt;
  }
}

std::vector<std::vector<Value>> DefaultRows() {
  return {
      {std::string("ZK01"), 150.0, Value{}, std::int64_t{7}, std::string("1,5"), std::string("")},
      {std::string("zk%_"), -0.0, std::string("100"), std::int64_t{-3}, 1e300, Value{}},
      {Value{}, Value{}, Value{}, Value{}, Value{}, Value{}},
  };
}

/// Rows from `bytes`, kColumns values each, after the default rows.
std::vector<std::vector<Value>> RowsFrom(std::string_view bytes) {
  std::vector<std::vector<Value>> rows = DefaultRows();
  std::vector<Value> row;
  std::size_t i = 0;
  auto take = [&](void* out, std::size_t n) {
    if (bytes.size() - i < n) return false;
    std::memcpy(out, bytes.data() + i, n);
    i += n;
    return true;
  };
  while (i < bytes.size()) {
    const unsigned char tag = static_cast<unsigned char>(bytes[i++]);
    Value v;
    switch (tag % 4) {
      case 1: {
        std::int64_t n = 0;
        if (!take(&n, sizeof n)) return rows;
        v = n;
        break;
      }
      case 2: {
        double d = 0;
        if (!take(&d, sizeof d)) return rows;
        v = d;
        break;
      }
      case 3: {
        const std::size_t n = std::min<std::size_t>(tag / 4, bytes.size() - i);
        v = std::string(bytes.substr(i, n));
        i += n;
        break;
      }
      default:
        break;
    }
    row.push_back(std::move(v));
    if (row.size() == kColumns) rows.push_back(std::move(row)), row.clear();
  }
  return rows;
}

/// LIKE by the book: % any run, _ one character, ASCII case ignored.
bool LikeByTable(std::string_view text, std::string_view pattern) {
  // matches[j]: pattern[0, j) matches text[0, i).
  std::vector<char> matches(pattern.size() + 1, 0), next(pattern.size() + 1, 0);
  matches[0] = 1;
  for (std::size_t j = 1; j <= pattern.size(); ++j)
    matches[j] = matches[j - 1] && pattern[j - 1] == '%';
  auto same = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
  };
  for (const char t : text) {
    next[0] = 0;
    for (std::size_t j = 1; j <= pattern.size(); ++j) {
      const char p = pattern[j - 1];
      if (p == '%') {
        next[j] = next[j - 1] || matches[j];
      } else {
        next[j] = matches[j - 1] && (p == '_' || same(p, t));
      }
    }
    matches.swap(next);
  }
  return matches[pattern.size()] != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  const std::string_view text = input.substr(0, nul);
  const std::string_view row_bytes =
      nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);

  // LIKE on the text's two halves, short enough for the table to stay small.
  const std::string_view left = text.substr(0, std::min<std::size_t>(text.size() / 2, 64));
  const std::string_view right = text.substr(text.size() / 2, 64);
  LKRVA_FUZZ_CHECK(lkrva::data::LikeMatches(left, right) == LikeByTable(left, right),
                   "LIKE \"" + std::string(left) + "\" against '" + std::string(right) + "'");

  const std::optional<Filter> f = Compile(text);
  if (!f) return 0;
  const std::string inner(text);
  const std::optional<Filter> negated = Compile("NOT (" + inner + ")");
  const std::optional<Filter> both = Compile("(" + inner + ") AND (" + inner + ")");
  const std::optional<Filter> either = Compile("(" + inner + ") OR (" + inner + ")");
  for (const auto& row : RowsFrom(row_bytes)) {
    for (const char separator : {'.', ','}) {
      const bool match = f->Matches(row, separator);
      if (negated)
        LKRVA_FUZZ_CHECK(!(match && negated->Matches(row, separator)), "NOT (f) and f both true");
      if (both) LKRVA_FUZZ_CHECK(both->Matches(row, separator) == match, "(f) AND (f) differs");
      if (either) LKRVA_FUZZ_CHECK(either->Matches(row, separator) == match, "(f) OR (f) differs");
    }
  }
  return 0;
}
