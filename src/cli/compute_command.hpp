// `lkrva compute`: the trajectory of a CSV survey, without a database.
#pragma once

#include <cstdio>
#include <string>

namespace lkrva::cli {

struct ComputeOptions {
  std::string path;        ///< the survey CSV; "-" is standard input
  double declination = 0;  ///< CPJ, degrees added to every azimuth
  double gtdjs = 30;       ///< reference length of the curvature
  bool exact = false;      ///< every number in the exact form (text::WriteExactNumber)
};

/// Reads, fills, walks and writes the trajectory as CSV to `out`: numbers in
/// the number-to-text form with a point, or in the exact form.
/// Throws csv::SurveyFileError for bad input, std::runtime_error naming the
/// file, line, station and result when a result is not a finite number (an
/// overflow), and std::runtime_error when the output cannot be written.
/// Nothing is written before the input is read and every result is known
/// to be finite.
void RunCompute(const ComputeOptions& options, std::FILE* out);

}  // namespace lkrva::cli
