// Segment increments by the minimum-curvature method.
//
// Notation as in segment_formulas.hpp; t1 = (sI1·cA1, sI1·sA1, cI1) and t2
// the unit tangents (north, east, down) of stations k − 1 and k, L = dJS.
// The segment is the circular arc from t1 to t2; its dogleg β is the angle
// between them, taken as β = 2·arctan(|t2 − t1| / |t2 + t1|), which keeps
// full relative accuracy for small doglegs (the arccosine of a dot product
// loses half the digits there). The ratio factor
//   RF = (2/β)·tan(β/2) = (|t2 − t1| / |t2 + t1|) / (β/2),   RF = 1 for β = 0,
// turns the balanced tangents into the arc:
//   dCZJS = L/2 · (cI1 + cI2) · RF
//   dX    = L/2 · (sI1·cA1 + sI2·cA2) · RF
//   dY    = L/2 · (sI1·sA1 + sI2·sA2) · RF
// and the dogleg severity is β in degrees per gtdjs length units,
// β·180/π · gtdjs / L (0 when L = 0).
//
// Accuracy: every intermediate is extended, the sines and cosines are the
// walk's correctly rounded ones and the arctangent is correctly rounded, so
// each increment is within a few units in the last place of an extended
// value of the exact formula before it is stored as a double; the results
// are the same bits on every processor. Against an independent mpmath
// evaluation (tests/trajectory/minimum_curvature_reference.py) the stored
// increments agree to within 2 ulps of a double. β = π (the hole turning
// back on itself) has no arc: RF is infinite and the results are not finite
// numbers, which every caller reports.
// Cost: one square root pair and one arctangent a segment, on top of the
// station sines the walk takes anyway.
#pragma once

#include "trajectory/extended.hpp"
#include "trajectory/increments.hpp"
#include "trajectory/segment_formulas.hpp"

namespace lkrva::trajectory {

/// The dogleg β of a segment, radians in [0, π], and its ratio factor.
struct Dogleg {
  real beta;
  real ratio_factor;
};

/// β and RF between two station directions.
Dogleg DoglegBetween(const detail::StationTrig& upper, const detail::StationTrig& lower);

/// Fills dCZJS, dX and dY of `inc` (whose dJS is set) by minimum curvature
/// and returns the segment's dogleg.
Dogleg ApplyMinimumCurvature(const detail::StationTrig& upper, const detail::StationTrig& lower,
                             SegmentIncrements& inc);

/// Dogleg severity, degrees per `gtdjs` length units; 0 for a segment of
/// length 0.
double DoglegSeverity(real beta, double dJS, double gtdjs);

/// Segment k of `stations` by minimum curvature, every sine taken afresh
/// (the walker gives the same bits); `severity` receives the dogleg severity
/// per `gtdjs` when not null.
SegmentIncrements ComputeMinimumCurvatureIncrements(const StationArrays& stations, std::size_t k,
                                                    double gtdjs, double* severity = nullptr);

}  // namespace lkrva::trajectory
