// The fill pass: interpolating and writing back missing readings.
//
// Cost: a complete record costs nothing beyond reading the survey; an
// incomplete one a lookup of its neighbours and one write.
#include "runs/fill_pass.hpp"

#include <vector>

#include "trajectory/interpolation.hpp"

namespace lkrva::runs {

std::size_t FillTableReadings(data::SurveySession& table) {
  const std::vector<data::IncompleteRecord> incomplete = table.IncompleteRecords();
  for (const data::IncompleteRecord& record : incomplete) {
    const data::ReadingsAround around = table.ReadingsAt(record.JS);
    const trajectory::Reading reading =
        around.same ? *around.same
                    : trajectory::InterpolateBetween(record.JS, around.upper, around.lower);
    table.WriteFilledReadings(record, reading);
  }
  return incomplete.size();
}

}  // namespace lkrva::runs
