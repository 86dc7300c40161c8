// The trajectory of a survey held in memory, computed as `lkrva compute` computes a CSV survey.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "trajectory/survey_method.hpp"

namespace lkrva::python {

/// The six results of every station, one array each, in the order of the input arrays.
struct SurveyResults {
  std::vector<double> CZJS, X, Y, BHFW, BHJ, JYQL;
};

/// How the stations are walked, as `lkrva compute --method --tie-in` walks them.
struct WalkOptions {
  double declination = 0;  ///< degrees added to every azimuth, the tie-in's too
  double gtdjs = 30;       ///< the curvature's reference length
  trajectory::SurveyMethod method = trajectory::SurveyMethod::kRadiusOfCurvature;
  /// The station walked from instead of the wellhead: MD, CZJS, X, Y, JXJ, FWJ.
  std::optional<std::array<double, 6>> tie_in;
};

/// Fills the missing readings (NaN in `inc` or `azi`) as `lkrva compute`
/// does, each filled reading as a table stores it (15-digit text read back),
/// adds the declination to every azimuth and walks the stations in ascending
/// depth (those of equal depth in the order given) by `walk.method`, from the
/// wellhead or from `walk.tie_in`, as `lkrva compute` walks a CSV survey. Each station's results
/// stand at its position in the arrays. The bits are those of `lkrva compute --exact` on the same
/// survey. The caller holds a numerics::ExtendedPrecisionScope. Throws std::invalid_argument for
/// arrays of different lengths, no stations, a depth that is NaN, or a tie-in value that is no
/// finite number; std::domain_error naming the station, its depth and the result when a result is
/// not a finite number (nothing is returned then). Cost: one walk, and O(n log n) for a survey out
/// of depth order or with missing readings.
SurveyResults ComputeSurvey(std::span<const double> md, std::span<const double> inc,
                            std::span<const double> azi, const WalkOptions& walk);

}  // namespace lkrva::python
