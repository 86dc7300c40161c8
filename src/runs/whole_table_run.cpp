// The whole-table run.
#include "runs/whole_table_run.hpp"

#include <cstddef>
#include <exception>
#include <memory>
#include <optional>
#include <string_view>

#include "data/database.hpp"
#include "runs/fill_pass.hpp"
#include "runs/periodic_commit.hpp"
#include "runs/run_guard.hpp"
#include "runs/station_loading.hpp"
#include "text/number_text.hpp"
#include "text/regional_settings.hpp"
#include "trajectory/walker.hpp"

namespace lkrva::runs {

namespace {

/// Assigns `value` in the number-to-text form. The text is built on the
/// stack: a run writes five of them per station.
void SetNumberText(data::Field field, double value, char separator) {
  char text[text::kMaxNumberText];
  std::optional<double> as_read;
  char* end = text::WriteNumber(text, value, separator, as_read);
  field.SetNumberText(std::string_view(text, static_cast<std::size_t>(end - text)), as_read);
}

/// Writes station results into the main query's current record.
void WriteResults(RunContext& ctx, const trajectory::TrajectoryTotals& t, double BHJ) {
  const params::ParameterSet& p = ctx.params;
  const char separator = text::RegionalDecimalSeparator();
  data::Query& main = *ctx.data.MainQuery;
  main.Edit();
  SetNumberText(main.FieldByName(p.CZJS), t.CZJS, separator);
  SetNumberText(main.FieldByName(p.X), t.X, separator);
  SetNumberText(main.FieldByName(p.Y), t.Y, separator);
  SetNumberText(main.FieldByName(p.BHFW), t.BHFW, separator);
  SetNumberText(main.FieldByName(p.BHJ), BHJ, separator);
  main.FieldByName(p.JYQL).SetDouble(t.JYQL);
  main.Post();
}

/// The run up to the closing of the connection; raises on failures that the
/// caller reports.
void Run(RunContext& ctx, double gtdjs, Reporter& reporter,
         std::unique_ptr<ui::ProgressDisplay>& progress) {
  data::DataState& data = ctx.data;
  RunOutcome& outcome = reporter.outcome();
  data::OpenConnection(data, ctx.params.ADOConString);
  data::Database& db = *data.ADOConn;
  // What the table holds of this run, counted as it goes; each commit makes
  // it the outcome (declared before the commit, whose hook reads it).
  std::size_t results_in_table = 0;  // records 1 to this one
  std::optional<std::size_t> fill_posts;
  PeriodicCommit commit(db, ctx.commit);
  commit.OnCommitted([&](std::size_t posts) {
    outcome.readings_filled = fill_posts.value_or(posts);
    outcome.results_written = results_in_table;
  });
  data::OpenMainQuery(data.MainQuery.get(), ctx.params, reporter.AsMessageBox(),
                      reporter.AsCause());
  if (!data.MainQuery->Active()) return;  // already told: "数据初始化失败！"

  const std::vector<FilledReading> filled = FillMissingReadings(ctx, commit);
  fill_posts = filled.size();
  data::Query& main = *data.MainQuery;
  outcome.records = static_cast<std::size_t>(main.RecordCount());
  if (main.RecordCount() < 1) {
    reporter.Fail(NoRecordsCause(ctx.params), texts::kNoRecords, texts::kErrorTitle,
                  ui::kIconError);
    commit.FinishFailed();
    return;
  }
  const std::size_t loaded = LoadStations(main, ctx.params, filled, ctx.stations);

  main.First();
  progress = ctx.ui.ShowProgress(static_cast<std::int32_t>(main.RecordCount()));
  // The bar counts the stations reached, less the results still held back:
  // it never runs ahead of the table, so when a record cannot be written it
  // stands at that record, whether the results go one by one (SQLite) or
  // in batches (server databases).
  std::size_t shown = 0;
  auto show_up_to = [&](std::size_t k) {
    for (; shown < k; ++shown) progress->Step();
  };
  trajectory::TrajectoryWalker walk(ctx.stations, gtdjs);
  // Server databases take the results in batches of records. A batch is
  // sent here, before a commit and at the end, so that a record that cannot
  // be written is reported like any other write-back failure.
  main.DeferPosts(true);
  // Record `failing` could not take its results.
  auto write_back_failed = [&](std::size_t failing, const std::string& cause) {
    // The records before it that are still held back go in now, as they
    // would have one by one.
    results_in_table = failing - 1 - db.HeldBackPosts();
    try {
      main.SendDeferredPosts();
      results_in_table = failing - 1;
    } catch (const data::HeldBackPostError& e) {
      results_in_table += e.written();
    } catch (const std::exception&) {
    }
    show_up_to(failing);
    reporter.Fail(cause, texts::kWriteBackFailed, texts::kWarningTitle, ui::kIconWarning);
    ctx.stations.clear();
    main.Close();
    progress.reset();
    commit.FinishFailed();
  };
  // A batch of the results held back, from record k - held on, failed.
  auto batch_failed = [&](std::size_t k, std::size_t held, const data::HeldBackPostError& e) {
    write_back_failed(k - held + e.written(), e.what());
  };
  for (std::size_t k = 1; k <= loaded; ++k) {
    show_up_to(k - db.HeldBackPosts());
    const trajectory::TrajectoryTotals& totals = walk.Advance();
    const double BHJ = trajectory::ClosureDistance(totals.X, totals.Y);
    const std::size_t held = db.HeldBackPosts();  // records k - held to k - 1
    if (const char* quantity = trajectory::FirstNonFiniteResult(totals, BHJ)) {
      // Nothing of this station is written. The records above keep their
      // results, as after any failure at this record: the posts still held
      // back go out and are committed before the run fails.
      try {
        main.SendDeferredPosts();
      } catch (const data::HeldBackPostError& e) {
        batch_failed(k, held, e);
        return;
      }
      results_in_table = k - 1;
      show_up_to(k);
      commit.FinishFailed();
      throw NonFiniteStation(ctx.stations, k, quantity);
    }
    commit.Writing();
    try {
      WriteResults(ctx, totals, BHJ);
      if (k == loaded || commit.IsDue()) main.SendDeferredPosts();
      results_in_table = k - db.HeldBackPosts();
    } catch (const data::HeldBackPostError& e) {
      batch_failed(k, held, e);
      return;
    } catch (const std::exception& e) {
      write_back_failed(k, e.what());
      return;
    }
    commit.Due();
    main.Next();
  }
  show_up_to(loaded);
  ctx.stations.clear();
  main.Close();
  commit.Finish();
  progress->Finish(texts::kFinished);
  progress.reset();
}

}  // namespace

RunOutcome RunWholeTable(RunContext& ctx, double gtdjs) noexcept {
  std::unique_ptr<ui::ProgressDisplay> progress;
  return RunGuarded(
      ctx, [&](Reporter& reporter) { Run(ctx, gtdjs, reporter, progress); },
      [&] { progress.reset(); });  // the window closes on every way out
}

}  // namespace lkrva::runs
