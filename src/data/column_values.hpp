// What a column stores for a value assigned to it: the conversions an
// edited field makes, and writing back by key makes alike.
#pragma once

#include <optional>
#include <string_view>

#include "data/driver.hpp"
#include "data/value.hpp"

namespace lkrva::data {

/// Text assigned to column `c`, `number` being what the number rules read
/// in it (nothing when it is no number): a numeric column takes the number
/// (NULL for the empty text) and raises DataError for text that is no
/// number, or no whole number for an integer column; any other column
/// takes the text.
Value TextAssignedTo(const ColumnInfo& c, std::string_view text, std::optional<double> number);

/// A double assigned to column `c`: a text column takes its number-to-text
/// form with `separator` (never the 17 digits and the point the database
/// would make of it), any other column the double.
Value DoubleAssignedTo(const ColumnInfo& c, double value, char separator);

}  // namespace lkrva::data
