// The calculation runs, on the module's state.
#include "server/runs.hpp"

#include "data/survey_table.hpp"
#include "runs/single_depth_run.hpp"
#include "runs/whole_table_run.hpp"
#include "server/run_report.hpp"

namespace lkrva::server {

namespace {

/// The layers a run is assembled from: the module's parameters and
/// stations, the survey table on the database the parameters name, the
/// user interface the operation chose, and the host's commit mode.
runs::RunContext Assemble(ModuleState& state, ui::UserInterface& ui) {
  return runs::RunContext{state.params,
                          state.stations,
                          ui,
                          [](const params::ParameterSet& p, data::CommitPolicy commit) {
                            return std::make_unique<data::SurveyTable>(
                                p, data::SurveyTableOptions{commit});
                          },
                          state.commit,
                          state.method,
                          state.tie_in};
}

}  // namespace

void Mathtable(ModuleState& state, ui::UserInterface& ui, double gtdjs) {
  runs::RunContext ctx = Assemble(state, ui);
  RecordRun(runs::RunWholeTable(ctx, gtdjs));
}

bool Mathrecord(ModuleState& state, ui::UserInterface& ui, double JS, double gtdjs,
                const RecordOutputs& outputs) {
  runs::RunContext ctx = Assemble(state, ui);
  runs::RunOutcome outcome;
  const std::optional<runs::StationResult> r = runs::RunSingleDepth(ctx, JS, gtdjs, &outcome);
  RecordRun(outcome);
  if (!r) return false;
  // In the order the caller's variables are named on the interface.
  *outputs.JXJ = r->JXJ;
  *outputs.FWJ = r->FWJ;
  *outputs.CZJS = r->CZJS;
  *outputs.X = r->X;
  *outputs.Y = r->Y;
  *outputs.BHFW = r->BHFW;
  *outputs.BHJ = r->BHJ;
  *outputs.JYQL = r->JYQL;
  return true;
}

}  // namespace lkrva::server
