// The segment walk with each station's sines taken once.
#include "trajectory/walker.hpp"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "trajectory/extended.hpp"
#include "trajectory/minimum_curvature.hpp"

namespace lkrva::trajectory {

TrajectoryWalker::TrajectoryWalker(const StationArrays& stations, double gtdjs, SurveyMethod method,
                                   const TrajectoryTotals& start)
    : stations_(stations), gtdjs_(gtdjs), method_(method), totals_(start) {
  if (stations_.size() > 0) upper_ = TrigOf(0);
  totals_.BHFW = ClosureAzimuth(totals_.X, totals_.Y);
  totals_.JYQL = 0;
}

detail::StationTrig TrajectoryWalker::TrigOf(std::size_t k) const {
  const SinCos I = SinAndCos(Radians(stations_.JXJArray[k]));
  const SinCos A = SinAndCos(Radians(stations_.FWJArray[k]));
  return {I.sin, I.cos, A.sin, A.cos};
}

const TrajectoryTotals& TrajectoryWalker::Advance() {
  const std::size_t k = k_ + 1;
  if (k >= stations_.size()) {
    throw std::out_of_range("segment " + std::to_string(k) + " lies below the last of " +
                            std::to_string(stations_.size()) + " stations");
  }
  const detail::StationTrig lower = TrigOf(k);
  inc_ = detail::SegmentChanges(stations_, k);
  if (method_ == SurveyMethod::kMinimumCurvature) {
    const Dogleg dogleg = ApplyMinimumCurvature(upper_, lower, inc_);
    // The sums and the closure exactly as AdvanceStation forms them.
    totals_.JYQL = DoglegSeverity(dogleg.beta, inc_.dJS, gtdjs_);
    totals_.CZJS = Store(real(totals_.CZJS) + inc_.dCZJS);
    totals_.X = Store(real(totals_.X) + inc_.dX);
    totals_.Y = Store(real(totals_.Y) + inc_.dY);
    totals_.BHFW = ClosureAzimuth(totals_.X, totals_.Y);
  } else {
    detail::ApplyFormulas(ClassifySegment(inc_.dJXJ, inc_.dFWJ), upper_, lower, inc_);
    AdvanceStation(stations_, k, inc_, gtdjs_, totals_);
  }
  upper_ = lower;
  k_ = k;
  return totals_;
}

// Why the bounds of ResultsSurelyFinite suffice. With every angle within
// ±10^9 degrees each sine and cosine lies in [−1, 1], and a formula divides
// by an angle change only when that change is at least 0.01 degree. So an
// increment is at most 2 · 2 · |dJS| / 0.01 / 0.01 · (180/π)², below
// 1.4·10^8 · |dJS| (case D; the other cases less); every total is at most
// 1.4·10^8 times the summed lengths, below 1.5·10^298, and the closure
// distance at most √2 times that. The closure azimuth, an arctangent of an
// extended quotient, is finite when the totals are. The curvature is 0 for
// a segment of length 0, otherwise √(ΔA²·s + (I2 − I1)²) ≤ 2.9·10^9
// (|ΔA| ≤ 2·10^9 + 360, s ≤ 1) times gtdjs/dJS ≤ 10^290. Intermediate values
// are extended, whose range these products never leave, and the margins
// are wide enough for every rounding.
bool ResultsSurelyFinite(const StationArrays& stations, double gtdjs) {
  constexpr double kAngleLimit = 1e9;     // degrees
  constexpr double kLengthLimit = 1e290;  // summed segment lengths; gtdjs / shortest
  const std::size_t n = stations.size();
  double total = 0;
  double shortest = std::numeric_limits<double>::infinity();
  for (std::size_t k = 0; k < n; ++k) {
    // Written so that NaN fails as well.
    if (!(std::fabs(stations.JXJArray[k]) <= kAngleLimit) ||
        !(std::fabs(stations.FWJArray[k]) <= kAngleLimit)) {
      return false;
    }
    if (k == 0) continue;
    // The walk's own difference may differ in the last bit; the margins
    // cover that, and both are 0 exactly when the depths are equal.
    const double length = std::fabs(stations.JSArray[k] - stations.JSArray[k - 1]);
    total += length;  // an infinity or NaN stays one
    if (length != 0 && length < shortest) shortest = length;
  }
  if (!(total <= kLengthLimit)) return false;
  if (std::isinf(shortest)) return true;  // every curvature is 0
  return std::isfinite(gtdjs) && std::fabs(gtdjs) <= kLengthLimit * shortest;
}

std::optional<NonFiniteStation> FirstNonFiniteStation(const StationArrays& stations, double gtdjs) {
  return FirstNonFiniteStation(stations, gtdjs, SurveyMethod::kRadiusOfCurvature, {});
}

std::optional<NonFiniteStation> FirstNonFiniteStation(const StationArrays& stations, double gtdjs,
                                                      SurveyMethod method,
                                                      const TrajectoryTotals& start) {
  const bool from_wellhead = start.CZJS == 0 && start.X == 0 && start.Y == 0;
  if (method == SurveyMethod::kRadiusOfCurvature && from_wellhead &&
      ResultsSurelyFinite(stations, gtdjs)) {
    return std::nullopt;
  }
  TrajectoryWalker walk(stations, gtdjs, method, start);
  while (walk.next() <= stations.last()) {
    const TrajectoryTotals& t = walk.Advance();
    if (const char* quantity = FirstNonFiniteResult(t, ClosureDistance(t.X, t.Y))) {
      return NonFiniteStation{walk.station(), quantity};
    }
  }
  return std::nullopt;
}

}  // namespace lkrva::trajectory
