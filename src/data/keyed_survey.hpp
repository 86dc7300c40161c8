// A survey read into compact arrays, each record remembered by its key
// alone, and written back by that key: what a run needs of a table with a
// one-column integer key, in about 33 bytes a record instead of a snapshot
// of every column.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/database.hpp"
#include "data/driver.hpp"
#include "data/record_locator.hpp"
#include "params/parameter_set.hpp"

namespace lkrva::data {

/// The survey's records in the main statement's order: element i + 1 holds
/// record i (element 0 is left for the surface station, so the arrays can
/// become the station arrays without a copy).
struct KeyedRecords {
  std::size_t key_column = 0;     ///< of the result
  std::vector<std::int64_t> key;  ///< element 0 unused; empty when not read by key
  std::vector<double> JS, JXJ, FWJ;
  /// Bit 0: the inclination reads as empty text (NULL or ''), bit 1: the
  /// azimuth does. A missing reading's value is what it reads as (0).
  std::vector<std::uint8_t> missing;
  /// Whether the depth and readings compare in SQL exactly as the doubles
  /// held (see SurveyTable): numbers only, depths rising strictly, columns
  /// that deliver what they hold.
  bool comparable = true;
  std::size_t size() const { return JS.empty() ? 0 : JS.size() - 1; }
};

/// Reads `sql` (the main statement) into KeyedRecords when its result has
/// exactly one key column (SQLite's rowid, or a one-column primary key)
/// holding integers, and every depth and reading reads as a number by the
/// rules of Field::AsDouble; nothing otherwise (the caller then takes a
/// snapshot of the whole result instead). Raises when the statement fails.
/// Also gives the result's columns.
std::optional<KeyedRecords> ReadKeyedRecords(Database& db, const std::string& sql,
                                             const params::ParameterSet& p,
                                             std::vector<ColumnInfo>& columns);

/// Writes chosen columns of records located by their key, as Query's
/// edit-and-post would on the same record: text to a numeric column as the
/// number it denotes (an integer column only a whole one), numbers to a
/// text column in the number-to-text form; posts held back for batches
/// where the database allows (Database::Defer).
class KeyedWriter {
 public:
  /// `columns`: the result's; `names`: the columns this writer writes, in
  /// the order of the values given to Write. Raises when a name is missing.
  KeyedWriter(Database& db, std::vector<ColumnInfo> columns, const std::vector<std::string>& names,
              std::size_t key_column, std::string query_sql);

  /// One value of a write: a number given as its text (and the number that
  /// text reads as), or a double written as a double.
  struct Input {
    std::string_view text;
    std::optional<double> number;
    bool as_double = false;  ///< write `number` as a double (the curvature)
  };
  /// Writes `values` (one per name; an absent one leaves its column) into
  /// the record with `key`. `stored`, when given, receives what each
  /// written column now holds, read as a double (0 for one not written). Raises DataError when the
  /// record cannot be located or a value does not fit its column.
  void Write(std::int64_t key, const std::vector<std::optional<Input>>& values,
             std::vector<double>* stored = nullptr);
  /// Whether Write may hold posts back (then Database::SendDeferred sends them).
  void Defer(bool defer) { defer_ = defer; }

 private:
  Database& db_;
  std::vector<ColumnInfo> columns_;
  std::vector<std::size_t> targets_;  ///< result column of each name
  std::size_t key_column_ = 0;
  std::string query_sql_;
  bool defer_ = false;
  // The statement of each shape (which columns written, which NULL).
  std::vector<std::pair<std::string, std::shared_ptr<const RecordUpdate>>> plans_;
  std::vector<Value> original_, edited_, params_;
  std::vector<bool> changed_;
};

}  // namespace lkrva::data
