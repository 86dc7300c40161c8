// Filling missing inclination and azimuth readings in the survey table.
#pragma once

#include <cstddef>

#include "data/survey_session.hpp"

namespace lkrva::runs {

/// Completes every record of the survey that lacks its inclination or its
/// azimuth, in depth order: the readings of a complete record at the same
/// depth when there is one (whatever the order the database returns records
/// of equal depth in), else interpolated between the nearest complete
/// records above and below (trajectory::InterpolateBetween). Only the
/// missing reading is written, into that very record; a reading that is
/// present stays as measured. A record filled earlier is complete for the
/// records after it. Returns the number of records filled.
std::size_t FillTableReadings(data::SurveySession& table);

}  // namespace lkrva::runs
