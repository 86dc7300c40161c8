// `lkrva compute`: the trajectory of a CSV survey, without a database.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "cli/survey_input.hpp"
#include "csv/survey_csv.hpp"
#include "trajectory/survey_method.hpp"

namespace lkrva::cli {

struct ComputeOptions {
  std::string path;        ///< the survey CSV; "-" is standard input
  double declination = 0;  ///< CPJ, degrees added to every azimuth
  double gtdjs = 30;       ///< reference length of the curvature
  bool exact = false;      ///< every number in the exact form (text::WriteExactNumber)
  trajectory::SurveyMethod method = trajectory::SurveyMethod::kRadiusOfCurvature;
  std::optional<TieIn> tie_in{};  ///< the walk starts there instead of the wellhead
  csv::ColumnNames columns{};     ///< input column names; empty ones are found by spelling
  bool file_order = false;        ///< walk in file order instead of ascending depth
  /// A vertical-section column VS at this azimuth (degrees); `section` with
  /// no azimuth takes the closure azimuth of the deepest station.
  bool section = false;
  std::optional<double> section_azimuth{};
  csv::CsvDialect output{};  ///< separator and decimal separator of the output
};

/// Reads, fills, walks and writes the trajectory as CSV to `out`: numbers in
/// the number-to-text form with a point, or in the exact form.
/// Throws csv::SurveyFileError for bad input, std::runtime_error naming the
/// file, line, station and result when a result is not a finite number (an
/// overflow), and std::runtime_error when the output cannot be written.
/// Nothing is written before the input is read and every result is known
/// to be finite.
/// Warnings about the survey (SurveyWarnings) go to `warnings`.
void RunCompute(const ComputeOptions& options, std::FILE* out, std::FILE* warnings = stderr);

}  // namespace lkrva::cli
