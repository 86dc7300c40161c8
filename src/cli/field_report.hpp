// What `lkrva field` tells while it runs and when it ends: progress on
// standard error, a summary table of the wells, optionally as CSV.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/field_protocol.hpp"

namespace lkrva::cli {

/// One well's line of the summary.
struct WellRow {
  std::string well;
  WellOutcome outcome;
};

/// Wells done out of the total, stations per second, time left: on a
/// terminal one line rewritten in place, otherwise a line per well.
class FieldProgress {
 public:
  FieldProgress(std::size_t total, std::FILE* err, bool terminal);
  void WellEnded(const WellRow& row);
  /// Ends the line on a terminal.
  void Finish();

  std::size_t done() const { return done_; }
  long long stations() const { return stations_; }
  double Seconds() const;

 private:
  std::string Rate() const;

  std::size_t total_;
  std::FILE* err_;
  bool terminal_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point shown_{};
  std::size_t done_ = 0, failed_ = 0;
  long long stations_ = 0;
};

/// The table: well, stations, filled readings, the deepest station's
/// depth, vertical depth, north and east, or the failure's cause.
void PrintFieldSummary(const std::vector<WellRow>& rows, std::FILE* out);

/// The same as CSV: well,status,stations,filled,depth,CZJS,X,Y,cause, the
/// numbers with every bit. Raises std::runtime_error when it cannot be
/// written.
void WriteFieldSummaryCsv(const std::vector<WellRow>& rows, const std::string& path);

}  // namespace lkrva::cli
