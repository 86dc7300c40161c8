// The options every command that walks a survey file shares: the method,
// the tie-in, the file's columns, the order of the walk, the vertical
// section and the output dialect.
#pragma once

#include <string>

#include <CLI/CLI.hpp>

#include "cli/compute_command.hpp"
#include "cli/survey_input.hpp"

namespace lkrva::cli {

/// The options as typed; turned into settings once the command line is
/// parsed, so that a bad value is reported by the tool's own message.
struct SurveyFileOptions {
  std::string method = "rc";
  std::string tie_in;
  std::string columns;
  bool file_order = false;
  std::string section;  ///< "" (no VS column), "closure" or an azimuth
  std::string separator = "comma";
  bool decimal_comma = false;
};

/// --method, --tie-in and --file-order (and --columns when `columns`).
void AddWalkOptions(CLI::App* command, SurveyFileOptions& options, bool columns = true);
/// --section-azimuth, --separator and --decimal-comma.
void AddOutputOptions(CLI::App* command, SurveyFileOptions& options);

/// The walk settings the options give, with the declination and gtdjs.
/// Throws std::invalid_argument for a bad value, naming it.
WalkSettings ResolveWalk(const SurveyFileOptions& options, double declination, double gtdjs);

/// Puts the options into a compute run. Throws std::invalid_argument.
void ApplyToCompute(const SurveyFileOptions& options, ComputeOptions& compute);

/// The output dialect: --separator comma|semicolon|tab and --decimal-comma
/// (refused with the comma separator). Throws std::invalid_argument.
csv::CsvDialect OutputDialect(const SurveyFileOptions& options);

/// The --section-azimuth value: whether a VS column is wanted, and its
/// azimuth unless the closure azimuth of the deepest station is meant.
void ResolveSection(const SurveyFileOptions& options, bool& section,
                    std::optional<double>& azimuth);

}  // namespace lkrva::cli
