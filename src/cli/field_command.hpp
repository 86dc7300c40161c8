// `lkrva field`: every well of a survey table, each one run of the server,
// on worker processes in parallel where the database allows it, resumable.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

namespace lkrva::cli {

struct FieldOptions {
  std::string connection;
  std::string table;
  std::string each;     ///< the column whose values name the wells
  std::string filter;   ///< the user's filter; empty for none
  std::string columns;  ///< as for `lkrva table`
  double gtdjs = 30;
  std::optional<double> declination;  ///< one for every well
  std::string declination_column;     ///< or one per well, from this column
  std::string declinations_file;      ///< or from this CSV (well,declination)
  int jobs = 0;                       ///< 0: the number of cores
  bool resume = false;
  std::string state;    ///< the state file; empty: FieldState::DefaultPath
  std::string summary;  ///< CSV of the wells' outcomes; empty for none
  bool quiet = false;   ///< no progress
};

/// The field subcommand and its hidden worker, added to `app`.
class FieldCommand {
 public:
  explicit FieldCommand(CLI::App& app);
  /// Whether the command line named one of them.
  bool Parsed() const;
  /// Runs the one parsed: 0 when every well was computed, 1 when any
  /// failed; throws std::invalid_argument for a usage error (exit 2).
  int Run();

 private:
  FieldOptions options_;
  CLI::App* field_ = nullptr;
  CLI::App* worker_ = nullptr;
};

/// Adds the field commands to `app`; the object must outlive the parse.
std::unique_ptr<FieldCommand> AddFieldCommand(CLI::App& app);

/// Computes every well of the table as `o` says; prints the summary on
/// `out` and progress on `err`. 0 when every well was computed, 1 when any
/// failed. Throws std::invalid_argument for a usage error, and
/// std::runtime_error when the wells cannot be listed or the workers
/// cannot run.
int RunField(const FieldOptions& o, std::FILE* out, std::FILE* err);

}  // namespace lkrva::cli
