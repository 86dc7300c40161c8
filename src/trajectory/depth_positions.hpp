// Positions between survey stations, along each method's own curve.
#pragma once

#include <cstddef>
#include <span>

#include "trajectory/accumulation.hpp"
#include "trajectory/stations.hpp"
#include "trajectory/survey_method.hpp"

namespace lkrva::trajectory {

/// A point of the trajectory: measured depth, the direction there and the
/// station results. FWJ is in the frame of the station arrays (declination
/// added).
struct TrajectoryPoint {
  double JS;
  double JXJ;
  double FWJ;
  TrajectoryTotals totals;  ///< CZJS, X, Y, BHFW, and JYQL of the segment
};

/// A walked survey: the station arrays in ascending depth and the totals at
/// every station (totals[0] at station 0, the wellhead or the tie-in).
struct WalkedSurvey {
  const StationArrays& stations;
  std::span<const TrajectoryTotals> totals;
  SurveyMethod method;
  double gtdjs;
};

/// The point at measured depth `md` between station 0 and the last station.
/// Radius of curvature: the segment is an arc in the vertical plane (the
/// inclination changing uniformly with measured depth) wound on an arc in
/// plan (the azimuth changing uniformly with the horizontal length), so the
/// point is the end of a shorter segment from the upper station with those
/// readings (the azimuth along the segment's own turn, within ±180
/// degrees), computed by the same formulas; inserted as a station it moves
/// nothing below it beyond rounding. Minimum curvature: the point on the segment's circular arc at
/// the same fraction of its length, its direction rotated from the upper
/// station's by that fraction of the dogleg. At a station's depth the
/// station's own results, bit for bit; a station of length-0 segments takes
/// the first such station. Throws std::out_of_range for a depth outside the
/// survey (or NaN), naming it.
TrajectoryPoint PointAtDepth(const WalkedSurvey& survey, double md);

/// The first point, going down, whose vertical depth is `tvd`: found in the
/// first segment whose end points bracket it, by bisection on the measured
/// depth to the last bit. Throws std::out_of_range when the trajectory
/// never reaches that vertical depth.
TrajectoryPoint PointAtVerticalDepth(const WalkedSurvey& survey, double tvd);

}  // namespace lkrva::trajectory
