// The start both runs share: open the survey table, fill missing readings,
// check that there are records, load the stations.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "runs/run_context.hpp"
#include "runs/run_guard.hpp"
#include "trajectory/accumulation.hpp"
#include "trajectory/interpolation.hpp"

namespace lkrva::runs {

/// What the start left for the rest of the run.
struct StartedRun {
  data::SurveySession& table;
  /// Each station's readings as loaded, without the declination (element 0
  /// unused): what the table holds after the fill pass.
  std::vector<trajectory::Reading> readings;
  /// The totals at station 0: zero at the wellhead, the tie-in's results.
  trajectory::TrajectoryTotals start{};
};

/// Opens the table into `slot` (ctx.open_survey), runs the survey's
/// statement, fills the missing readings and loads ctx.stations, whose
/// station 0 is the tie-in when there is one. Nothing
/// when the run has told the user why it stops: the survey could not be
/// opened ("数据初始化失败！", warning) or has no record ("数据初始化失败！",
/// error). Raises on any other failure. `with_readings` keeps the readings.
std::optional<StartedRun> StartRun(RunContext& ctx, Reporter& reporter, SurveySlot& slot,
                                   bool with_readings);

/// The failure of station k of `stations`, whose result `quantity` (as
/// trajectory::FirstNonFiniteResult names it) is not a finite number: it
/// names the station and its depth in the user's number form.
trajectory::NonFiniteResult NonFiniteStation(const trajectory::StationArrays& stations,
                                             std::size_t k, const char* quantity);

}  // namespace lkrva::runs
