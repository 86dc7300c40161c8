// What the last run of the process came to, kept for hosts that ask
// (LKRVA_GetRunReport).
#pragma once

#include "lkrva/lkrva.h"
#include "runs/run_context.hpp"

namespace lkrva::server {

/// Keeps `outcome` as the report of the last run: completed, or failed with
/// its cause, and the counts of what it left in the table.
void RecordRun(const runs::RunOutcome& outcome);

/// Fills the members of `report` that its version has with the last run's
/// report (nothing ended yet: LKRVA_RUN_NONE, zero counts, no cause).
/// E_POINTER for null, E_INVALIDARG for version 0, else S_OK. Safe from any
/// thread while an operation runs.
HRESULT FillRunReport(LKRVA_RunReport* report) noexcept;

}  // namespace lkrva::server
