// What `lkrva field` and its worker processes say to each other: one line
// per well each way, fields separated by tabs, so that a well's name or a
// failure's cause may hold any character.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lkrva::cli {

/// The subcommand a worker process runs (not listed in the tool's help).
inline constexpr const char* kFieldWorkerCommand = "field-worker";

/// `text` with backslash, tab, newline and carriage return written as \\,
/// \t, \n and \r, so it fits in one field of one line.
std::string EscapeField(std::string_view text);
/// The text EscapeField was given.
std::string UnescapeField(std::string_view field);

/// Fields joined by tabs, each escaped, and a newline.
std::string JoinLine(const std::vector<std::string>& fields);
/// A line (without its newline) split at tabs, each field unescaped.
std::vector<std::string> SplitLine(std::string_view line);

/// What every well of a field shares: the database, the table, the column
/// names ("JS=Depth,..."), the curvature's reference length. The first line
/// a worker reads (so that no password shows in its command line).
struct FieldTable {
  std::string connection;
  std::string table;
  std::string columns;
  double gtdjs = 30;
};

std::string FormatTable(const FieldTable& table);
/// Nothing when the line is no table.
std::optional<FieldTable> ParseTable(std::string_view line);

/// One well for a worker: compute the table's records that pass `filter`
/// with `declination` (as the declination prompt's entry).
struct WellJob {
  long long id = 0;
  std::string declination;
  std::string filter;
};

/// A worker's answer for one well.
struct WellOutcome {
  long long id = 0;
  bool completed = false;
  long long stations = 0;         ///< the well's records the run read
  long long results_written = 0;  ///< committed; 0 for a failed well (whole-run commit)
  long long readings_filled = 0;
  /// The deepest station after the run: depth, vertical depth, north, east.
  std::optional<double> depth, czjs, x, y;
  std::string cause;  ///< why the well failed; empty when it completed
};

std::string FormatJob(const WellJob& job);
/// Nothing when the line is no job.
std::optional<WellJob> ParseJob(std::string_view line);
/// The outcome, without the deepest station: sent as soon as the run ends.
std::string FormatOutcome(const WellOutcome& outcome);
/// Nothing when the line is no outcome.
std::optional<WellOutcome> ParseOutcome(std::string_view line);
/// The deepest station of a completed well: sent after its outcome.
std::string FormatBottom(const WellOutcome& outcome);
/// Sets the deepest station of `outcome` from a bottom line of its id;
/// false when the line is none.
bool ParseBottom(std::string_view line, WellOutcome& outcome);

}  // namespace lkrva::cli
