// The trajectory of a survey held in memory, computed as `lkrva compute` computes a CSV survey.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace lkrva::python {

/// The six results of every station, one array each, in the order of the input arrays.
struct SurveyResults {
  std::vector<double> CZJS, X, Y, BHFW, BHJ, JYQL;
};

/// Fills the missing readings (NaN in `inc` or `azi`) as `lkrva compute`
/// does, each filled reading as a table stores it (15-digit text read back),
/// adds `declination` to every azimuth and walks the stations in ascending
/// depth (those of equal depth in the order given), as `lkrva compute` walks
/// a CSV survey. Each station's results stand at its position in the
/// arrays. The bits are those of `lkrva compute --exact` on the same survey.
/// The caller holds a numerics::ExtendedPrecisionScope.
/// Throws std::invalid_argument for arrays of different lengths, no
/// stations, or a depth that is NaN; std::domain_error naming the station,
/// its depth and the result when a result is not a finite number (nothing
/// is returned then). Cost: one walk, and O(n log n) for a survey out of
/// depth order or with missing readings.
SurveyResults ComputeSurvey(std::span<const double> md, std::span<const double> inc,
                            std::span<const double> azi, double declination, double gtdjs);

}  // namespace lkrva::python
