// The single-depth run.
#include "runs/single_depth_run.hpp"

#include <cstddef>
#include <string>
#include <utility>

#include "data/statements.hpp"
#include "runs/fill_pass.hpp"
#include "runs/periodic_commit.hpp"
#include "runs/run_guard.hpp"
#include "runs/station_loading.hpp"
#include "text/number_text.hpp"
#include "trajectory/walker.hpp"

namespace lkrva::runs {

namespace {

std::optional<StationResult> Run(RunContext& ctx, double JS, double gtdjs, Reporter& reporter) {
  data::DataState& data = ctx.data;
  RunOutcome& outcome = reporter.outcome();
  data::OpenConnection(data, ctx.params.ADOConString);
  std::vector<trajectory::Reading> readings;
  {
    PeriodicCommit commit(*data.ADOConn, ctx.commit);
    // The fill pass's posts are all this run writes.
    commit.OnCommitted([&](std::size_t posts) { outcome.readings_filled = posts; });
    data::OpenMainQuery(data.MainQuery.get(), ctx.params, reporter.AsMessageBox(),
                        reporter.AsCause());
    if (!data.MainQuery->Active()) return std::nullopt;  // already told
    const std::vector<FilledReading> filled = FillMissingReadings(ctx, commit);
    commit.Finish();
    outcome.records = static_cast<std::size_t>(data.MainQuery->RecordCount());
    if (data.MainQuery->RecordCount() < 1) {
      reporter.Fail(NoRecordsCause(ctx.params), texts::kNoRecords, texts::kErrorTitle,
                    ui::kIconError);
      return std::nullopt;
    }
    LoadStations(*data.MainQuery, ctx.params, filled, ctx.stations, &readings);
  }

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
  trajectory::TrajectoryWalker walk(s, gtdjs);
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
  const params::ParameterSet& p = ctx.params;
  // The statement carries the filter: the database picks the record.
  data::RunQuery(data::RecordStatement(p, JS), data.RecordQuery.get());
  StationResult r{};
  if (data.RecordQuery->Eof()) {
    r.JXJ = readings[target].JXJ;
    r.FWJ = readings[target].FWJ;
  } else {
    r.JXJ = data.RecordQuery->FieldByName(p.JXJ).AsDouble();
    r.FWJ = data.RecordQuery->FieldByName(p.FWJ).AsDouble();
  }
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
      ctx, [&](Reporter& reporter) { result = Run(ctx, JS, gtdjs, reporter); },
      [&] { result.reset(); });
  if (outcome != nullptr) *outcome = std::move(o);
  return result;
}

}  // namespace lkrva::runs
