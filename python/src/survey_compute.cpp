// The in-memory survey: the same fill, stations and walk as src/cli/compute_command.cpp.
#include "survey_compute.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <string>

#include "text/number_text.hpp"
#include "trajectory/accumulation.hpp"
#include "trajectory/extended.hpp"
#include "trajectory/interpolation.hpp"
#include "trajectory/stations.hpp"
#include "trajectory/walker.hpp"

namespace lkrva::python {

namespace {

/// A filled reading as a table holds it, as `lkrva compute` fills it.
double AsStored(double v) { return text::AsWrittenNumber(v); }

std::optional<double> Reading(double v) {
  if (std::isnan(v)) return std::nullopt;
  return v;
}

}  // namespace

SurveyResults ComputeSurvey(std::span<const double> md, std::span<const double> inc,
                            std::span<const double> azi, const WalkOptions& walk) {
  const std::size_t n = md.size();
  if (inc.size() != n || azi.size() != n) {
    throw std::invalid_argument("md, inc and azi must have the same length (got " +
                                std::to_string(n) + ", " + std::to_string(inc.size()) + " and " +
                                std::to_string(azi.size()) + ")");
  }
  if (n == 0) throw std::invalid_argument("the survey has no stations");
  if (walk.tie_in) {
    static const char* const kNames[] = {"measured depth",  "vertical depth", "north coordinate",
                                         "east coordinate", "inclination",    "azimuth"};
    for (std::size_t v = 0; v < 6; ++v) {
      if (!std::isfinite((*walk.tie_in)[v])) {
        throw std::invalid_argument(std::string("tie_in: the ") + kNames[v] +
                                    " is not a finite number");
      }
    }
  }

  for (std::size_t i = 0; i < n; ++i) {
    if (std::isnan(md[i])) {
      throw std::invalid_argument("station " + std::to_string(i + 1) +
                                  ": the measured depth is missing (NaN)");
    }
  }
  // The walk goes down in ascending depth, stations of equal depth in the
  // order given; order[k] is the position in the arrays of the k-th station
  // walked.
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  if (!std::is_sorted(md.begin(), md.end())) {
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return md[a] < md[b]; });
  }

  std::vector<trajectory::PartialRecord> rows(n);
  bool missing = false;
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t i = order[k];
    rows[k] = {md[i], Reading(inc[i]), Reading(azi[i])};
    missing = missing || !rows[k].complete();
  }
  if (missing) trajectory::FillMissingReadings(rows, AsStored);

  trajectory::StationArrays stations;
  trajectory::ResetStations(stations, n);
  for (std::size_t k = 1; k <= n; ++k) {
    const trajectory::PartialRecord& row = rows[k - 1];
    trajectory::PutStation(stations, k, {row.JS, *row.JXJ, *row.FWJ}, walk.declination);
  }
  rows = {};
  // Station 0 is the tie-in as the tool's PrepareSurvey loads it, its azimuth
  // corrected as PutStation corrects a record's, to the same bits.
  trajectory::TrajectoryTotals start;
  if (walk.tie_in) {
    const auto& [JS, CZJS, X, Y, JXJ, FWJ] = *walk.tie_in;
    stations.JSArray[0] = JS;
    stations.JXJArray[0] = JXJ;
    stations.FWJArray[0] = trajectory::Store(trajectory::real(FWJ) + walk.declination);
    start = {CZJS, X, Y, 0, 0};
  }
  if (const auto bad =
          trajectory::FirstNonFiniteStation(stations, walk.gtdjs, walk.method, start)) {
    throw std::domain_error(
        trajectory::NonFiniteResult(
            bad->station, text::FormatNumber(md[order[bad->station - 1]], '.'), bad->quantity)
            .what());
  }

  SurveyResults r;
  for (std::vector<double>* column : {&r.CZJS, &r.X, &r.Y, &r.BHFW, &r.BHJ, &r.JYQL}) {
    column->resize(n);
  }
  trajectory::TrajectoryWalker walker(stations, walk.gtdjs, walk.method, start);
  for (const std::size_t i : order) {
    const trajectory::TrajectoryTotals& t = walker.Advance();
    r.CZJS[i] = t.CZJS;
    r.X[i] = t.X;
    r.Y[i] = t.Y;
    r.BHFW[i] = t.BHFW;
    r.BHJ[i] = trajectory::ClosureDistance(t.X, t.Y);
    r.JYQL[i] = t.JYQL;
  }
  return r;
}

}  // namespace lkrva::python
