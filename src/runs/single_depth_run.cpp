// The single-depth run.
#include "runs/single_depth_run.hpp"

#include <cstddef>
#include <string>
#include <utility>

#include "runs/run_guard.hpp"
#include "runs/run_start.hpp"
#include "text/number_text.hpp"
#include "trajectory/walker.hpp"

namespace lkrva::runs {

namespace {

std::optional<StationResult> Run(RunContext& ctx, double JS, double gtdjs, Reporter& reporter,
                                 SurveySlot& slot) {
  std::optional<StartedRun> started = StartRun(ctx, reporter, slot, true);
  if (!started) return std::nullopt;  // already told
  data::SurveySession& table = started->table;
  // The fill pass's writes are all this run makes.
  table.Finish();
  const std::vector<trajectory::Reading>& readings = started->readings;

  // The first station at exactly that depth; the surface takes no part.
  const trajectory::StationArrays& s = ctx.stations;
  std::size_t target = 0;
  for (std::size_t k = 1; k < s.size(); ++k) {
    if (s.JSArray[k] == JS) {
      target = k;
      break;
    }
  }
  if (target == 0) {
    reporter.Fail("no station has the depth " + text::FormatNumber(JS, '.') + " exactly (of the " +
                      std::to_string(s.size() - 1) + " stations read)",
                  texts::kDepthNotFound, texts::kNoticeTitle, ui::kIconWarning);
    return std::nullopt;
  }
  trajectory::TrajectoryWalker walk(s, gtdjs, ctx.method, started->start);
  while (walk.station() < target) walk.Advance();
  const trajectory::TrajectoryTotals& t = walk.totals();
  const double BHJ = trajectory::ClosureDistance(t.X, t.Y);
  // Nothing is handed back when a result is not a finite number.
  if (const char* quantity = trajectory::FirstNonFiniteResult(t, BHJ)) {
    throw NonFiniteStation(s, target, quantity);
  }

  // The readings come from the table as it stands after the fill pass; when
  // the depth's 15-digit text finds no record there, from the station as
  // loaded.
  const trajectory::Reading held = table.RecordAt(JS).value_or(readings[target]);
  StationResult r{};
  r.JXJ = held.JXJ;
  r.FWJ = held.FWJ;
  r.CZJS = t.CZJS;
  r.X = t.X;
  r.Y = t.Y;
  r.BHFW = t.BHFW;
  r.BHJ = BHJ;
  r.JYQL = t.JYQL;
  return r;
}

}  // namespace

std::optional<StationResult> RunSingleDepth(RunContext& ctx, double JS, double gtdjs,
                                            RunOutcome* outcome) noexcept {
  std::optional<StationResult> result;
  RunOutcome o = RunGuarded(
      ctx,
      [&](Reporter& reporter, SurveySlot& slot) { result = Run(ctx, JS, gtdjs, reporter, slot); },
      [&] { result.reset(); });
  if (outcome != nullptr) *outcome = std::move(o);
  return result;
}

}  // namespace lkrva::runs
