// The whole-table run behind mathtable.
#pragma once

#include "runs/run_context.hpp"

namespace lkrva::runs {

/// Fills missing readings, computes every station from the surface down and
/// writes its vertical depth, coordinates, closure azimuth and distance (as
/// text, 15 significant digits) and curvature (as a double) into its record,
/// while a progress display counts the stations (one step each, never ahead
/// of what the table holds: where results go in batches, it steps as each
/// batch goes in, and a record that cannot be written is told with the bar
/// standing at that record). A station with a result that is not a finite
/// number (an overflow) ends the run as a failure naming the station and
/// the result; its record and those below keep what they held. Tells the
/// user of every failure in one message box and never raises. Posts are
/// committed at least once a second and on every way out, so all that was
/// written stays. The station arrays are emptied at the end. Returns what
/// the run came to: failed or not, the cause, and the records that hold its
/// results and its filled readings once committed.
RunOutcome RunWholeTable(RunContext& ctx, double gtdjs) noexcept;

}  // namespace lkrva::runs
