// Survey files in LAS 2.0 (Log ASCII Standard), as logging tools write them.
#pragma once

#include <string>
#include <string_view>

#include "csv/survey_csv.hpp"

namespace lkrva::csv {

/// Whether `text` is a LAS file: its first line that is not blank or a
/// comment starts the version section ("~V").
bool LooksLikeLas(std::string_view text);

/// Reads the survey of a LAS 2.0 file: the depth, inclination and azimuth
/// curves of the ~C section (by the spellings a CSV header may use, the
/// curve's description after the colon too, or the names in `columns`), the
/// data of the ~A section one depth a line, separated by blanks; a value
/// equal to the NULL of the ~W section is a missing reading. Wrapped files
/// (WRAP. YES) are refused. Throws SurveyFileError naming the line.
SurveyFile ParseSurveyLas(std::string_view text, const std::string& name,
                          const ColumnNames& columns);

}  // namespace lkrva::csv
