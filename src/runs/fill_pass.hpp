// Filling missing inclination and azimuth readings in the survey table.
#pragma once

#include <cstddef>
#include <vector>

#include "runs/periodic_commit.hpp"
#include "runs/run_context.hpp"
#include "trajectory/interpolation.hpp"

namespace lkrva::runs {

/// The readings of a record the fill pass completed, and the main query's
/// record it was for (0-based, in the main query's order).
struct FilledReading {
  std::size_t record;
  /// As the table now holds them: the reading that was present as measured,
  /// the one filled rounded to the 15 digits written.
  trajectory::Reading reading;
};

/// The readings for depth `d`: those of the first complete record at that
/// depth, whatever the order in which the database returns the records of
/// that depth; when there is none, interpolated between the nearest
/// complete records above and below that pass the filter (see
/// trajectory::InterpolateBetween). Which records pass is the database's
/// answer to the filter: it is the condition of every statement sent. Sends
/// its statements on LookupQuery and closes it afterwards: only the records
/// at `d` and each neighbour result's first record are needed, and an open
/// result would have to be read to its end before the next write.
trajectory::Reading InterpolateReading(RunContext& ctx, double d);

/// Completes every record of the main query that lacks its inclination or
/// its azimuth: the missing reading is filled (see InterpolateReading) and
/// posted at once into that very record, the one the main query stands on,
/// located by its key; a reading that is present stays as measured. So a
/// record filled earlier is complete for the records after it, and another
/// record at the same depth never takes the write. Leaves the main query at
/// its end. Returns the completed records' readings in record order, so the
/// station loading uses them whatever its snapshot shows.
std::vector<FilledReading> FillMissingReadings(RunContext& ctx, PeriodicCommit& commit);

}  // namespace lkrva::runs
