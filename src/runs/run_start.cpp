// The start of both runs.
#include "runs/run_start.hpp"

#include <cmath>

#include "runs/fill_pass.hpp"
#include "text/number_text.hpp"
#include "text/regional_settings.hpp"
#include "trajectory/extended.hpp"

namespace lkrva::runs {

std::optional<StartedRun> StartRun(RunContext& ctx, Reporter& reporter, SurveySlot& slot,
                                   bool with_readings) {
  slot = ctx.open_survey(ctx.params, ctx.commit);
  data::SurveySession& table = *slot;
  std::size_t count = 0;
  try {
    count = table.OpenSurvey();
  } catch (const data::SurveyOpenError& e) {
    reporter.Fail(e.what(), texts::kNoRecords, texts::kWarningTitle, ui::kIconWarning);
    return std::nullopt;
  }
  FillTableReadings(table);
  reporter.outcome().records = count;
  if (count < 1) {
    reporter.Fail(NoRecordsCause(ctx.params), texts::kNoRecords, texts::kErrorTitle,
                  ui::kIconError);
    return std::nullopt;
  }
  StartedRun started{table, {}};
  table.ReadStations(ctx.stations, ctx.params.CPJ, with_readings ? &started.readings : nullptr);
  if (ctx.tie_in) {
    const TieIn& t = *ctx.tie_in;
    ctx.stations.JSArray[0] = t.JS;
    ctx.stations.JXJArray[0] = t.JXJ;
    // Corrected as a record's azimuth is (trajectory::PutStation), to the
    // same bits.
    ctx.stations.FWJArray[0] = trajectory::Store(trajectory::real(t.FWJ) + ctx.params.CPJ);
    started.start = {t.CZJS, t.X, t.Y, 0, 0};
  }
  return started;
}

trajectory::NonFiniteResult NonFiniteStation(const trajectory::StationArrays& stations,
                                             std::size_t k, const char* quantity) {
  const double JS = stations.JSArray[k];
  return trajectory::NonFiniteResult(
      k, std::isfinite(JS) ? text::FormatNumber(JS, text::RegionalDecimalSeparator()) : "",
      quantity);
}

}  // namespace lkrva::runs
