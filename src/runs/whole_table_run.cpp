// The whole-table run.
#include "runs/whole_table_run.hpp"

#include <cstddef>
#include <memory>
#include <optional>

#include "runs/run_guard.hpp"
#include "runs/run_start.hpp"
#include "trajectory/walker.hpp"

namespace lkrva::runs {

namespace {

/// The run up to the closing of the table; raises on failures that the
/// caller reports.
void Run(RunContext& ctx, double gtdjs, Reporter& reporter, SurveySlot& slot,
         std::unique_ptr<ui::ProgressDisplay>& progress) {
  const std::optional<StartedRun> started = StartRun(ctx, reporter, slot, false);
  if (!started) return;  // already told
  data::SurveySession& table = started->table;
  const std::size_t loaded = ctx.stations.last();

  progress = ctx.ui.ShowProgress(static_cast<std::int32_t>(loaded));
  // The bar counts the stations reached, less the results still held back:
  // it never runs ahead of the table, so when a record cannot be written it
  // stands at that record, whether the results go one by one (SQLite) or
  // in batches (server databases).
  std::size_t shown = 0;
  auto show_up_to = [&](std::size_t k) {
    for (; shown < k; ++shown) progress->Step();
  };
  // Record `failing` could not take its results.
  auto write_back_failed = [&](const data::ResultsWriteError& e) {
    show_up_to(e.record());
    reporter.Fail(e.what(), texts::kWriteBackFailed, texts::kWarningTitle, ui::kIconWarning);
    ctx.stations.clear();
    progress.reset();
  };
  trajectory::TrajectoryWalker walk(ctx.stations, gtdjs, ctx.method, started->start);
  try {
    for (std::size_t k = 1; k <= loaded; ++k) {
      show_up_to(k - table.HeldBackResults());
      const trajectory::TrajectoryTotals& t = walk.Advance();
      const double BHJ = trajectory::ClosureDistance(t.X, t.Y);
      if (const char* quantity = trajectory::FirstNonFiniteResult(t, BHJ)) {
        // Nothing of this station is written. The records above keep their
        // results, as after any failure at this record: those still held
        // back go out before the run fails.
        table.SendResults();
        show_up_to(k);
        throw NonFiniteStation(ctx.stations, k, quantity);
      }
      table.WriteResults(k, {t.CZJS, t.X, t.Y, t.BHFW, BHJ, t.JYQL});
    }
    ctx.stations.clear();  // before the commit, which may fail
    table.Finish();
  } catch (const data::ResultsWriteError& e) {
    write_back_failed(e);
    return;
  }
  show_up_to(loaded);
  progress->Finish(texts::kFinished);
  progress.reset();
}

}  // namespace

RunOutcome RunWholeTable(RunContext& ctx, double gtdjs) noexcept {
  std::unique_ptr<ui::ProgressDisplay> progress;
  return RunGuarded(
      ctx, [&](Reporter& reporter, SurveySlot& slot) { Run(ctx, gtdjs, reporter, slot, progress); },
      [&] { progress.reset(); });  // the window closes on every way out
}

}  // namespace lkrva::runs
