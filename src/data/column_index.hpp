// Asking a database's catalogue whether a column leads an index.
#pragma once

#include <optional>
#include <string_view>

#include "data/driver.hpp"

namespace lkrva::data {

/// Whether `column` of `table` (both as they stand in SQL: bare, or quoted
/// with "", [] or ``) is the first column of an index, so that lookups and
/// orderings by it need not read the whole table. Asks SQLite's catalogue
/// (pragma_index_list, pragma_index_info; an INTEGER PRIMARY KEY is the
/// rowid, indexed too) or PostgreSQL's (pg_index). Nothing when the database
/// cannot tell: another kind of database, a name qualified by a schema on
/// SQLite, or a table or column the catalogue does not know by these names.
/// Never raises.
std::optional<bool> ColumnLeadsAnIndex(DriverConnection& connection, std::string_view table,
                                       std::string_view column);

}  // namespace lkrva::data
