// What `lkrva table` says after a run: stations, filled readings, the bottom
// of the hole, the time taken.
#pragma once

#include <array>
#include <cstdio>
#include <optional>
#include <string>

namespace lkrva::cli {

/// The survey table and its column names in transparameter's order:
/// JS, JXJ, FWJ, CZJS, BHJ, BHFW, X, Y, JYQL.
struct TableNames {
  std::string connection, table, filter;
  std::array<std::string, 9> columns;
};

/// Counted before the run: its records, and those lacking a reading.
struct TableBefore {
  long long stations = 0;
  long long incomplete = 0;
};

/// Counts the records the run will see and those it will fill; nothing when
/// the table cannot be counted (the run will then say why).
std::optional<TableBefore> CountBeforeRun(const TableNames& names);

/// Warns on `err` when the table's depth column leads no index: the run's
/// lookups of neighbouring stations and its ordering by depth then read the
/// whole table each time (on PostgreSQL a 100,000-station run takes minutes
/// instead of seconds). Says nothing when the database cannot tell.
void WarnIfDepthNotIndexed(const TableNames& names, std::FILE* err);

/// What a failed run left in the table, as one line: "records 1–708 of
/// 100,000 hold new results; the rest keep their old results; the readings
/// of 12 records were filled", or "no record was changed". The counts are
/// those of the server's run report (committed records only).
std::string WhatTheRunLeft(long long records, long long results_written, long long readings_filled);

/// Prints the summary: the counts and the deepest station's results as the
/// table now holds them. Prints only what can be read.
void PrintSummary(const TableNames& names, const std::optional<TableBefore>& before, double seconds,
                  std::FILE* out);

}  // namespace lkrva::cli
