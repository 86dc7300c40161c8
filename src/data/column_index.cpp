// Whether a column leads an index, from SQLite's or PostgreSQL's catalogue.
#include "data/column_index.hpp"

#include <cstdint>
#include <exception>
#include <string>
#include <variant>
#include <vector>

namespace lkrva::data {

namespace {

/// A name as SQL means it: the inside of "…", […] or `…` (a doubled closing
/// quote standing for one), else the text itself; nothing for a text that
/// is not one name (a schema-qualified or otherwise composed one).
std::optional<std::string> Unquoted(std::string_view name) {
  if (name.size() >= 2 && (name.front() == '"' || name.front() == '[' || name.front() == '`')) {
    const char close = name.front() == '[' ? ']' : name.front();
    if (name.back() != close) return std::nullopt;
    std::string out;
    const std::string_view inner = name.substr(1, name.size() - 2);
    for (std::size_t i = 0; i < inner.size(); ++i) {
      if (inner[i] == close) {
        if (close == ']' || i + 1 >= inner.size() || inner[i + 1] != close) return std::nullopt;
        ++i;
      }
      out += inner[i];
    }
    return out;
  }
  for (const char c : name)
    if (c == '.' || c == '"' || c == ' ' || c == '(') return std::nullopt;
  if (name.empty()) return std::nullopt;
  return std::string(name);
}

/// PostgreSQL folds an unquoted name to lower case.
std::optional<std::string> PostgresName(std::string_view name) {
  const std::optional<std::string> plain = Unquoted(name);
  if (!plain || (!name.empty() && name.front() == '"')) return plain;
  std::string folded = *plain;
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

std::int64_t Count(DriverConnection& c, const std::string& sql, const std::vector<Value>& params) {
  const Value v = c.QueryValue(sql, params);
  const auto* n = std::get_if<std::int64_t>(&v);
  return n != nullptr ? *n : 0;
}

std::optional<bool> AskSqlite(DriverConnection& c, std::string_view table,
                              std::string_view column) {
  const std::optional<std::string> t = Unquoted(table), col = Unquoted(column);
  if (!t || !col) return std::nullopt;
  // Plain markers only: the SQLite ODBC driver counts them itself.
  const std::vector<Value> params{*t, *col};
  if (Count(c, "SELECT COUNT(*) FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE", params) ==
      0)
    return std::nullopt;
  if (Count(c,
            "SELECT COUNT(*) FROM pragma_index_list(?) AS l, pragma_index_info(l.name) AS i "
            "WHERE i.seqno = 0 AND i.name = ? COLLATE NOCASE",
            params) > 0)
    return true;
  // The one column of an INTEGER PRIMARY KEY is the rowid: no index names it.
  return Count(c,
               "SELECT COUNT(*) FROM pragma_table_info(?) AS p WHERE p.name = ? COLLATE NOCASE "
               "AND p.pk = 1 AND upper(p.type) = 'INTEGER' AND "
               "(SELECT COUNT(*) FROM pragma_table_info(?) WHERE pk > 0) = 1",
               {*t, *col, *t}) > 0;
}

std::optional<bool> AskPostgres(DriverConnection& c, std::string_view table,
                                std::string_view column) {
  const std::optional<std::string> col = PostgresName(column);
  if (!col) return std::nullopt;
  // to_regclass reads the table's name as SQL does (quotes, schema, search
  // path) and gives NULL for one it does not know.
  const std::vector<Value> params{std::string(table), *col};
  if (Count(c,
            "SELECT COUNT(*) FROM pg_attribute WHERE attrelid = to_regclass(?) "
            "AND attname::text = ? AND attnum > 0 AND NOT attisdropped",
            params) == 0)
    return std::nullopt;
  return Count(c,
               "SELECT COUNT(*) FROM pg_index i JOIN pg_attribute a "
               "ON a.attrelid = i.indrelid AND a.attnum = i.indkey[0] "
               "WHERE i.indrelid = to_regclass(?) AND a.attname::text = ?",
               params) > 0;
}

}  // namespace

std::optional<bool> ColumnLeadsAnIndex(DriverConnection& connection, std::string_view table,
                                       std::string_view column) {
  // Each database refuses the other's catalogue; which one this is shows
  // by which question it answers.
  for (auto ask : {AskSqlite, AskPostgres}) {
    try {
      return ask(connection, table, column);
    } catch (const std::exception&) {
    }
  }
  return std::nullopt;
}

}  // namespace lkrva::data
