// Interpolating along the segments.
//
// Cost: a binary search over the stations, then one segment's formulas (a
// few sines and cosines, and for minimum curvature two more arctangents for
// the interpolated direction). At a vertical depth, about 64 such points.
#include "trajectory/depth_positions.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "trajectory/extended.hpp"
#include "trajectory/increments.hpp"
#include "trajectory/minimum_curvature.hpp"
#include "trajectory/walker.hpp"

namespace lkrva::trajectory {

namespace {

std::string Text(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.15g", v);
  return buffer;
}

/// atan2(y, x) in radians, in (−π, π].
real ArcTan2(real y, real x) {
  if (x > 0) return ArcTan(y / x);
  if (x < 0) return y >= 0 ? ArcTan(y / x) + kPi : ArcTan(y / x) - kPi;
  if (y > 0) return kPi / 2;
  if (y < 0) return -kPi / 2;
  return 0;
}

detail::StationTrig TrigOf(double JXJ, double FWJ) {
  const SinCos I = SinAndCos(Radians(JXJ));
  const SinCos A = SinAndCos(Radians(FWJ));
  return {I.sin, I.cos, A.sin, A.cos};
}

/// The direction a fraction t along the arc from station k − 1 to k.
void ArcDirection(const StationArrays& s, std::size_t k, double t, double& JXJ, double& FWJ) {
  const detail::StationTrig a = TrigOf(s.JXJArray[k - 1], s.FWJArray[k - 1]);
  const detail::StationTrig b = TrigOf(s.JXJArray[k], s.FWJArray[k]);
  const Dogleg d = DoglegBetween(a, b);
  real wa = 1 - real(t), wb = t;  // the chord's weights when the dogleg vanishes
  if (d.beta != 0) {
    const real sine = Sin(d.beta);
    wa = Sin((1 - real(t)) * d.beta) / sine;
    wb = Sin(real(t) * d.beta) / sine;
  }
  const real n = wa * (a.sI * a.cA) + wb * (b.sI * b.cA);
  const real e = wa * (a.sI * a.sA) + wb * (b.sI * b.sA);
  const real v = wa * a.cI + wb * b.cI;
  JXJ = Store(ArcTan2(std::sqrt(n * n + e * e), v) * 180 / kPi);
  real azimuth = ArcTan2(e, n) * 180 / kPi;
  if (azimuth < 0) azimuth += 360;
  FWJ = Store(azimuth);
}

}  // namespace

TrajectoryPoint PointAtDepth(const WalkedSurvey& survey, double md) {
  const StationArrays& s = survey.stations;
  if (s.size() == 0 || !(md >= s.JSArray.front() && md <= s.JSArray.back())) {
    throw std::out_of_range(
        "the depth " + Text(md) + " lies outside the survey" +
        (s.size() == 0 ? std::string()
                       : " (" + Text(s.JSArray.front()) + " to " + Text(s.JSArray.back()) + ")"));
  }
  // The first station at or below md.
  const std::size_t k = static_cast<std::size_t>(
      std::lower_bound(s.JSArray.begin(), s.JSArray.end(), md) - s.JSArray.begin());
  if (s.JSArray[k] == md || k == 0) {
    return {s.JSArray[k], s.JXJArray[k], s.FWJArray[k], survey.totals[k]};
  }
  const double L = Store(real(s.JSArray[k]) - s.JSArray[k - 1]);
  const double t = Store((real(md) - s.JSArray[k - 1]) / L);

  // The segment from station k − 1 to the point, as a survey of its own.
  StationArrays part;
  ResetStations(part, 1);
  part.JSArray = {s.JSArray[k - 1], md};
  part.JXJArray[0] = s.JXJArray[k - 1];
  part.FWJArray[0] = s.FWJArray[k - 1];
  if (survey.method == SurveyMethod::kMinimumCurvature) {
    ArcDirection(s, k, t, part.JXJArray[1], part.FWJArray[1]);
  } else {
    // The inclination changes uniformly with measured depth; the azimuth
    // uniformly with the horizontal length, which grows as the cosine of the
    // inclination falls (in proportion to the depth when the inclination
    // change is too small for the formulas to divide by).
    const SegmentIncrements whole = detail::SegmentChanges(s, k);
    const double JXJ = Store(real(s.JXJArray[k - 1]) + real(t) * whole.dJXJ);
    real u = t;
    if (!IsSmallChange(whole.dJXJ)) {
      const real c1 = Cos(Radians(s.JXJArray[k - 1])), c2 = Cos(Radians(s.JXJArray[k]));
      if (c1 != c2) u = (c1 - Cos(Radians(JXJ))) / (c1 - c2);
    }
    part.JXJArray[1] = JXJ;
    part.FWJArray[1] = Store(real(s.FWJArray[k - 1]) + u * whole.dFWJ);
  }
  TrajectoryPoint point{md, part.JXJArray[1], part.FWJArray[1], survey.totals[k - 1]};
  TrajectoryWalker walk(part, survey.gtdjs, survey.method, survey.totals[k - 1]);
  point.totals = walk.Advance();
  return point;
}

TrajectoryPoint PointAtVerticalDepth(const WalkedSurvey& survey, double tvd) {
  const StationArrays& s = survey.stations;
  for (std::size_t k = 1; k < s.size(); ++k) {
    const double upper = survey.totals[k - 1].CZJS, lower = survey.totals[k].CZJS;
    if (upper == tvd) return PointAtDepth(survey, s.JSArray[k - 1]);
    if (lower == tvd) return PointAtDepth(survey, s.JSArray[k]);
    if ((upper < tvd) != (lower < tvd) && s.JSArray[k] > s.JSArray[k - 1]) {
      // The vertical depth is continuous along the segment: bisect until the
      // two ends are neighbouring doubles.
      double a = s.JSArray[k - 1], b = s.JSArray[k];
      const bool rising = upper < tvd;
      for (int i = 0; i < 200; ++i) {
        const double m = a + (b - a) / 2;
        if (m <= a || m >= b) break;
        const bool below = PointAtDepth(survey, m).totals.CZJS < tvd;
        (below == rising ? a : b) = m;
      }
      const TrajectoryPoint pa = PointAtDepth(survey, a), pb = PointAtDepth(survey, b);
      return std::fabs(pa.totals.CZJS - tvd) <= std::fabs(pb.totals.CZJS - tvd) ? pa : pb;
    }
  }
  throw std::out_of_range("the trajectory never reaches the vertical depth " + Text(tvd));
}

}  // namespace lkrva::trajectory
