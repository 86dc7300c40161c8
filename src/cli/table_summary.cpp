// Counting and reading back a computed survey table for the summary.
#include "cli/table_summary.hpp"

#include <cstddef>
#include <exception>
#include <string>

#include "data/column_index.hpp"
#include "data/database.hpp"
#include "data/query.hpp"
#include "text/number_text.hpp"

namespace lkrva::cli {

namespace {

enum Column { kJS, kJXJ, kFWJ, kCZJS, kBHJ, kBHFW, kX, kY, kJYQL };

/// " where F" when there is a filter.
std::string FilterClause(const TableNames& n) {
  return n.filter.empty() ? "" : " where " + n.filter;
}

std::string Number(double v) { return text::FormatNumber(v, '.'); }

/// 100000 as "100,000".
std::string Grouped(long long n) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  for (std::size_t i = digits.size(); i > 3; i -= 3) digits.insert(i - 3, ",");
  return (n < 0 ? "-" : "") + digits;
}

}  // namespace

std::string WhatTheRunLeft(long long records, long long results_written,
                           long long readings_filled) {
  std::string left;
  if (results_written > 0) {
    left =
        "records 1–" + Grouped(results_written) + " of " + Grouped(records) + " hold new results";
    if (results_written < records) left += "; the rest keep their old results";
  }
  if (readings_filled > 0) {
    if (!left.empty()) left += "; ";
    left += "the readings of " + Grouped(readings_filled) +
            (readings_filled == 1 ? " record were filled" : " records were filled");
    if (results_written == 0) left += "; nothing else was changed";
  }
  return left.empty() ? "no record was changed" : left;
}

std::optional<TableBefore> CountBeforeRun(const TableNames& n) {
  try {
    data::Database db(n.connection, '.');
    // Both counts in one pass over the table.
    data::Query q(db);
    q.Open("select count(*) as n, sum(case when " + n.columns[kJXJ] + " is null or " +
           n.columns[kFWJ] + " is null then 1 else 0 end) as m from " + n.table + FilterClause(n));
    TableBefore before;
    if (!q.Eof()) {
      before.stations = static_cast<long long>(q.FieldByName("n").AsDouble());
      before.incomplete = static_cast<long long>(q.FieldByName("m").AsDouble());
    }
    return before;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void WarnIfDepthNotIndexed(const TableNames& n, std::FILE* err) {
  std::optional<bool> indexed;
  try {
    data::Database db(n.connection, '.');
    indexed = data::ColumnLeadsAnIndex(db.Driver(), n.table, n.columns[kJS]);
  } catch (const std::exception&) {
    return;  // the run will say why the table cannot be reached
  }
  if (indexed.value_or(true)) return;
  // The index name the import gives, where the names allow one.
  auto plain = [](const std::string& name) {
    return !name.empty() && name.find_first_not_of(
                                "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstu"
                                "vwxyz0123456789_") == std::string::npos;
  };
  const std::string index = plain(n.table) && plain(n.columns[kJS])
                                ? n.table + "_" + n.columns[kJS] + "_idx"
                                : std::string("survey_depth_idx");
  std::fprintf(err,
               "lkrva: warning: the depth column %s of table %s has no index, so every lookup of "
               "a neighbouring station reads the whole table (on PostgreSQL a 100,000-station run "
               "then takes minutes instead of seconds); create one with:\n"
               "  CREATE INDEX %s ON %s (%s)\n",
               n.columns[kJS].c_str(), n.table.c_str(), index.c_str(), n.table.c_str(),
               n.columns[kJS].c_str());
}

void PrintSummary(const TableNames& n, const std::optional<TableBefore>& before, double seconds,
                  std::FILE* out) {
  if (before) {
    std::fprintf(out, "computed %lld stations in %.2f s; filled the readings of %lld records\n",
                 before->stations, seconds, before->incomplete);
  } else {
    std::fprintf(out, "computed in %.2f s\n", seconds);
  }
  try {
    data::Database db(n.connection, '.');
    data::Query q(db);
    q.Open("select * from " + n.table + FilterClause(n) + " order by " + n.columns[kJS] + " desc");
    if (q.Eof()) return;
    auto value = [&](Column c) { return Number(q.FieldByName(n.columns[c]).AsDouble()); };
    std::fprintf(
        out, "deepest station: %s=%s  %s=%s  %s=%s  %s=%s  closure %s=%s at %s=%s  %s=%s\n",
        n.columns[kJS].c_str(), value(kJS).c_str(), n.columns[kCZJS].c_str(), value(kCZJS).c_str(),
        n.columns[kX].c_str(), value(kX).c_str(), n.columns[kY].c_str(), value(kY).c_str(),
        n.columns[kBHJ].c_str(), value(kBHJ).c_str(), n.columns[kBHFW].c_str(),
        value(kBHFW).c_str(), n.columns[kJYQL].c_str(), value(kJYQL).c_str());
  } catch (const std::exception&) {
    // The summary is a courtesy; the results are in the table either way.
  }
}

}  // namespace lkrva::cli
