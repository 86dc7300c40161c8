// Compact survey records and writing them back by key.
#include "data/keyed_survey.hpp"

#include <algorithm>
#include <utility>

#include "data/column_values.hpp"
#include "data/connection_string.hpp"

namespace lkrva::data {

namespace {

std::optional<std::size_t> ColumnNamed(const std::vector<ColumnInfo>& columns,
                                       std::string_view name) {
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (!columns[i].row_id && EqualsIgnoreCase(columns[i].name, name)) return i;
  return std::nullopt;
}

/// The one column that locates a record: the driver's rowid, else a
/// one-column primary key of the depth's table.
std::optional<std::size_t> KeyColumn(const std::vector<ColumnInfo>& columns, std::size_t depth) {
  std::optional<std::size_t> key;
  std::size_t found = 0;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].row_id && columns[i].base_table == columns[depth].base_table) {
      key = i;
      ++found;
    }
  }
  if (found == 1) return key;
  if (found > 1) return std::nullopt;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].primary_key && columns[i].base_table == columns[depth].base_table) {
      key = i;
      ++found;
    }
  }
  return found == 1 ? key : std::nullopt;
}

}  // namespace

std::optional<KeyedRecords> ReadKeyedRecords(Database& db, const std::string& sql,
                                             const params::ParameterSet& p,
                                             std::vector<ColumnInfo>& columns) {
  std::unique_ptr<Cursor> cursor = db.Driver().Open(sql);
  columns = cursor->Columns();
  const std::optional<std::size_t> js = ColumnNamed(columns, p.JS);
  const std::optional<std::size_t> jxj = ColumnNamed(columns, p.JXJ);
  const std::optional<std::size_t> fwj = ColumnNamed(columns, p.FWJ);
  // A missing column is the snapshot's to report, at the step it belongs to.
  if (!js || !jxj || !fwj || columns[*js].base_table.empty()) return std::nullopt;
  const std::optional<std::size_t> key = KeyColumn(columns, *js);
  if (!key) return std::nullopt;

  KeyedRecords r;
  r.key_column = *key;
  r.comparable =
      columns[*js].exact_numbers && columns[*jxj].exact_numbers && columns[*fwj].exact_numbers;
  r.key.push_back(0);
  r.JS.push_back(0);
  r.JXJ.push_back(0);
  r.FWJ.push_back(0);
  r.missing.push_back(0);
  const char separator = db.Separator();
  std::vector<Value> row;
  try {
    while (cursor->Fetch(row)) {
      const auto* k = std::get_if<std::int64_t>(&row[*key]);
      if (k == nullptr) return std::nullopt;
      const double depth = ValueToDouble(row[*js], separator, columns[*js].name);
      const double inclination = ValueToDouble(row[*jxj], separator, columns[*jxj].name);
      const double azimuth = ValueToDouble(row[*fwj], separator, columns[*fwj].name);
      const std::uint8_t missing = static_cast<std::uint8_t>((IsEmptyText(row[*jxj]) ? 1 : 0) |
                                                             (IsEmptyText(row[*fwj]) ? 2 : 0));
      if (r.comparable) {
        // Records of equal depth come in whatever order the database gives:
        // depths must rise strictly for held values to answer as SQL.
        r.comparable = ComparableNumber(row[*js]) && (r.JS.size() == 1 || depth > r.JS.back()) &&
                       (IsNull(row[*jxj]) || ComparableNumber(row[*jxj])) &&
                       (IsNull(row[*fwj]) || ComparableNumber(row[*fwj]));
      }
      r.key.push_back(*k);
      r.JS.push_back(depth);
      r.JXJ.push_back(inclination);
      r.FWJ.push_back(azimuth);
      r.missing.push_back(missing);
    }
  } catch (const DataError&) {
    // A value that is no number: the snapshot fails on it where it should.
    return std::nullopt;
  }
  return r;
}

KeyedWriter::KeyedWriter(Database& db, std::vector<ColumnInfo> columns,
                         const std::vector<std::string>& names, std::size_t key_column,
                         std::string query_sql)
    : db_(db),
      columns_(std::move(columns)),
      key_column_(key_column),
      query_sql_(std::move(query_sql)) {
  for (const std::string& name : names) {
    const std::optional<std::size_t> i = ColumnNamed(columns_, name);
    if (!i) throw DataError("query \"" + query_sql_ + "\": the result has no column " + name);
    targets_.push_back(*i);
  }
  original_.assign(columns_.size(), Value{});
  changed_.assign(columns_.size(), false);
}

void KeyedWriter::Write(std::int64_t key, const std::vector<std::optional<Input>>& values,
                        std::vector<double>* stored) {
  original_[key_column_] = key;
  edited_ = original_;
  std::fill(changed_.begin(), changed_.end(), false);
  std::string shape;
  for (std::size_t n = 0; n < targets_.size(); ++n) {
    const std::size_t i = targets_[n];
    if (!values[n]) {
      shape += '-';
      continue;
    }
    const Input& in = *values[n];
    // As an edited field converts it (Field::SetDouble, Field::SetText).
    Value v = in.as_double ? DoubleAssignedTo(columns_[i], *in.number, db_.Separator())
                           : TextAssignedTo(columns_[i], in.text, in.number);
    shape += IsNull(v) ? 'N' : 'V';
    edited_[i] = std::move(v);
    changed_[i] = true;
  }
  std::shared_ptr<const RecordUpdate> plan;
  for (const auto& [s, u] : plans_)
    if (s == shape) plan = u;
  if (!plan) {
    plan = std::make_shared<const RecordUpdate>(
        BuildRecordUpdate(db_.Driver(), columns_, original_, edited_, changed_));
    if (!plan->update_sql.empty() && !plan->located_by_key)
      throw DataError(CannotLocateRecord(query_sql_, plan->table) + " (no key)");
    plans_.emplace_back(shape, plan);
  }
  const RecordUpdate& u = *plan;
  if (!u.update_sql.empty()) {
    params_.clear();
    for (std::size_t i : u.set_columns) params_.push_back(edited_[i]);
    for (std::size_t i : u.where_columns) params_.push_back(original_[i]);
    db_.PostRecord(plan, params_, defer_, query_sql_);
  }
  if (stored != nullptr) {
    stored->clear();
    for (std::size_t n = 0; n < targets_.size(); ++n) {
      stored->push_back(values[n] ? ValueToDouble(edited_[targets_[n]], db_.Separator(),
                                                  columns_[targets_[n]].name)
                                  : 0.0);
    }
  }
}

}  // namespace lkrva::data
