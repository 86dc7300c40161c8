// The state every KRVA object of the process shares: parameters, station
// arrays and the host's commit mode. A run's connection and queries belong
// to the run alone (data::SurveyTable).
#pragma once

#include <optional>

#include "data/survey_session.hpp"
#include "params/parameter_set.hpp"
#include "runs/run_context.hpp"
#include "trajectory/stations.hpp"
#include "trajectory/survey_method.hpp"

namespace lkrva::server {

/// Empty when the module loads, released when it unloads; outlives every
/// object. Only one operation at a time touches it (OperationGuard).
struct ModuleState {
  params::ParameterSet params;
  trajectory::StationArrays stations;
  /// When the runs commit (LKRVA_SetRunCommit); every second unless a host
  /// asks for whole runs.
  data::CommitPolicy commit = data::CommitPolicy::kEverySecond;
  /// How the runs compute segments (LKRVA_SetSurveyMethod); radius of
  /// curvature unless a host asks for minimum curvature.
  trajectory::SurveyMethod method = trajectory::SurveyMethod::kRadiusOfCurvature;
  /// The station the runs start from (LKRVA_SetTieIn); the wellhead unless
  /// a host gives one.
  std::optional<runs::TieIn> tie_in;
};

/// The module's state, made empty on first use.
ModuleState& State();

/// Frees the state; the next State() starts empty again.
void ReleaseState() noexcept;

}  // namespace lkrva::server
