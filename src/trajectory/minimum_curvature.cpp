// The minimum-curvature segment: dogleg, ratio factor, increments.
#include "trajectory/minimum_curvature.hpp"

#include <cmath>
#include <limits>

namespace lkrva::trajectory {

Dogleg DoglegBetween(const detail::StationTrig& upper, const detail::StationTrig& lower) {
  const real n1 = upper.sI * upper.cA, e1 = upper.sI * upper.sA, v1 = upper.cI;
  const real n2 = lower.sI * lower.cA, e2 = lower.sI * lower.sA, v2 = lower.cI;
  const real dn = n2 - n1, de = e2 - e1, dv = v2 - v1;
  const real sn = n2 + n1, se = e2 + e1, sv = v2 + v1;
  const real chord = std::sqrt(dn * dn + de * de + dv * dv);  // |t2 − t1| = 2·sin(β/2)
  const real sum = std::sqrt(sn * sn + se * se + sv * sv);    // |t2 + t1| = 2·cos(β/2)
  if (chord == 0) return {0, 1};
  if (sum == 0) {
    // Opposite directions: no arc joins them.
    return {kPi, std::numeric_limits<real>::infinity()};
  }
  const real tangent = chord / sum;  // tan(β/2)
  const real half = ArcTan(tangent);
  return {2 * half, tangent / half};
}

Dogleg ApplyMinimumCurvature(const detail::StationTrig& upper, const detail::StationTrig& lower,
                             SegmentIncrements& inc) {
  const Dogleg d = DoglegBetween(upper, lower);
  const real half_length = real(inc.dJS) / 2 * d.ratio_factor;
  inc.dCZJS = Store(half_length * (upper.cI + lower.cI));
  inc.dX = Store(half_length * (upper.sI * upper.cA + lower.sI * lower.cA));
  inc.dY = Store(half_length * (upper.sI * upper.sA + lower.sI * lower.sA));
  return d;
}

double DoglegSeverity(real beta, double dJS, double gtdjs) {
  if (dJS == 0) return 0;
  return Store(beta * 180 / kPi * (real(gtdjs) / dJS));
}

SegmentIncrements ComputeMinimumCurvatureIncrements(const StationArrays& stations, std::size_t k,
                                                    double gtdjs, double* severity) {
  SegmentIncrements inc = detail::SegmentChanges(stations, k);
  const SinCos I1 = SinAndCos(Radians(stations.JXJArray[k - 1]));
  const SinCos A1 = SinAndCos(Radians(stations.FWJArray[k - 1]));
  const SinCos I2 = SinAndCos(Radians(stations.JXJArray[k]));
  const SinCos A2 = SinAndCos(Radians(stations.FWJArray[k]));
  const detail::StationTrig upper{I1.sin, I1.cos, A1.sin, A1.cos};
  const detail::StationTrig lower{I2.sin, I2.cos, A2.sin, A2.cos};
  const Dogleg d = ApplyMinimumCurvature(upper, lower, inc);
  if (severity) *severity = DoglegSeverity(d.beta, inc.dJS, gtdjs);
  return inc;
}

}  // namespace lkrva::trajectory
