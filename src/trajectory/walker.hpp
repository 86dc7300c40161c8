// The segment walk from the surface down, reusing each station's sines.
#pragma once

#include <cstddef>
#include <optional>

#include "trajectory/accumulation.hpp"
#include "trajectory/increments.hpp"
#include "trajectory/segment_formulas.hpp"
#include "trajectory/stations.hpp"
#include "trajectory/survey_method.hpp"

namespace lkrva::trajectory {

/// Walks the segments k = 1, 2, … of loaded station arrays and keeps the
/// running totals. Every value it produces is bit for bit what
/// ComputeIncrements followed by AdvanceStation gives for the same k: both
/// evaluate the same formulas (segment_formulas.hpp) on the same extended
/// values. The walker takes each station's sine and cosine once, and the
/// upper station's are the lower station's of the segment before, so a walk
/// costs two FSINCOS, at most one sine and one arctangent per station instead
/// of eight sines and cosines, one sine and one arctangent.
///
/// **Example**
///   TrajectoryWalker walk(stations, 30.0);
///   while (walk.next() <= stations.last()) {
///     walk.Advance();
///     Use(walk.totals());  // station walk.station()
///   }
class TrajectoryWalker {
 public:
  /// `stations` must outlive the walker and keep its size; gtdjs is the
  /// curvature's reference length. `method` picks the segment formulas
  /// (radius of curvature by default; minimum curvature gives the dogleg
  /// severity as JYQL). `start` holds the totals at station 0: zero at the
  /// wellhead, or a tie-in station's vertical depth and coordinates (its
  /// closure azimuth is recomputed, its curvature taken as 0).
  explicit TrajectoryWalker(const StationArrays& stations, double gtdjs,
                            SurveyMethod method = SurveyMethod::kRadiusOfCurvature,
                            const TrajectoryTotals& start = {});

  /// Computes segment `next()` and moves the totals to its lower station.
  /// Throws std::out_of_range past the last station.
  const TrajectoryTotals& Advance();

  /// Index of the station the totals describe (0 before the first Advance).
  std::size_t station() const { return k_; }
  /// Index of the segment the next Advance computes.
  std::size_t next() const { return k_ + 1; }
  const TrajectoryTotals& totals() const { return totals_; }
  /// The increments of the segment last computed.
  const SegmentIncrements& increments() const { return inc_; }

 private:
  detail::StationTrig TrigOf(std::size_t k) const;

  const StationArrays& stations_;
  double gtdjs_;
  SurveyMethod method_;
  std::size_t k_ = 0;
  detail::StationTrig upper_{};
  SegmentIncrements inc_{};
  TrajectoryTotals totals_{};
};

/// A station of a walk whose results are not all finite numbers.
struct NonFiniteStation {
  std::size_t station;   ///< its index k (1 for the first record)
  const char* quantity;  ///< the first such result, as FirstNonFiniteResult names it
};

/// Whether bounds on the station values alone prove every result of a walk
/// down `stations` with reference length `gtdjs` a finite number: every
/// angle within ±10^9 degrees, the segment lengths summing to at most
/// 10^290, and |gtdjs| at most 10^290 times the shortest segment that is
/// not of length 0. Real surveys pass; false only says that a walk must
/// tell. Cost: one pass over the arrays, without a sine.
bool ResultsSurelyFinite(const StationArrays& stations, double gtdjs);

/// The first station of a walk down `stations` whose six results
/// (FirstNonFiniteResult) are not all finite numbers; nothing when every
/// station's are. Settled by ResultsSurelyFinite where it can be, by a walk
/// otherwise, so that a caller can refuse a survey before writing anything.
std::optional<NonFiniteStation> FirstNonFiniteStation(const StationArrays& stations, double gtdjs);

/// The same for a walk by `method` from `start` (TrajectoryWalker's
/// arguments). Only the radius-of-curvature walk from the wellhead is
/// settled by bounds; every other walk is walked.
std::optional<NonFiniteStation> FirstNonFiniteStation(const StationArrays& stations, double gtdjs,
                                                      SurveyMethod method,
                                                      const TrajectoryTotals& start);

}  // namespace lkrva::trajectory
