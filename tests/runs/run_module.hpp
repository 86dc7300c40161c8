// One process's module-wide state, for the runs to work on in tests: the
// parameter set, the station arrays, the data state and a recording UI, with
// the two runs and the outcome of the last one.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "data/survey_table.hpp"
#include "params/parameter_set.hpp"
#include "recording_ui.hpp"
#include "runs/run_context.hpp"
#include "runs/single_depth_run.hpp"
#include "runs/whole_table_run.hpp"
#include "trajectory/stations.hpp"

namespace lkrva::runs::testing {

struct Module {
  explicit Module(params::ParameterSet p) : params(std::move(p)) {}
  params::ParameterSet params;
  trajectory::StationArrays stations;
  RecordingUi ui;
  RunOutcome outcome;  ///< of the last run
  data::CommitPolicy commit = data::CommitPolicy::kEverySecond;
  /// How runs open their table: a data::SurveyTable unless a test fakes it.
  OpenSurveyFn open_survey = [](const params::ParameterSet& p, data::CommitPolicy c) {
    return std::make_unique<data::SurveyTable>(p, data::SurveyTableOptions{c});
  };
  RunContext Context() { return {params, stations, ui, open_survey, commit}; }
  void Table(double gtdjs = 30) {
    RunContext ctx = Context();
    outcome = RunWholeTable(ctx, gtdjs);
  }
  std::optional<StationResult> Record(double js, double gtdjs = 30) {
    RunContext ctx = Context();
    return RunSingleDepth(ctx, js, gtdjs, &outcome);
  }
  /// The first message the last runs showed, or "".
  std::string Told() const { return ui.messages.empty() ? std::string() : ui.messages[0].text; }
};

}  // namespace lkrva::runs::testing
