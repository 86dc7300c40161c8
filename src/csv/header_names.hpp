// Recognising the survey columns by their header names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lkrva::csv {

/// The three columns a survey needs; the values index arrays of three.
enum SurveyColumn { kDepth = 0, kInclination = 1, kAzimuth = 2 };

/// Upper-cased header cell without a trailing unit in brackets or
/// parentheses and without surrounding blanks or quotes: "Inc[deg]" → "INC".
std::string NormaliseHeader(std::string_view cell);

/// The column a header cell names by a common spelling: JS, MD, DEPTH, DEPT,
/// MEASURED DEPTH; JXJ, INC, INCL, INCLINATION, DEVI; FWJ, AZ, AZI, AZIM,
/// AZIMUTH (for the angles the first word decides: "Azimuth Grid").
std::optional<SurveyColumn> ColumnOf(std::string_view header);

/// Whether a header cell is the column a user named: the same name once
/// case, blanks and units are dropped.
bool IsNamed(std::string_view cell, const std::string& given);

}  // namespace lkrva::csv
