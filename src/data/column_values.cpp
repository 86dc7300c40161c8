// The conversions of values assigned to columns.
#include "data/column_values.hpp"

#include <cmath>
#include <cstdint>
#include <string>

#include "data/error.hpp"
#include "text/number_text.hpp"

namespace lkrva::data {

Value TextAssignedTo(const ColumnInfo& c, std::string_view text, std::optional<double> number) {
  if (c.kind != ColumnKind::kInteger && c.kind != ColumnKind::kReal) return std::string(text);
  if (text.empty()) return Value{};
  if (!number)
    throw DataError("column " + c.name + ": the text \"" + std::string(text) +
                    "\" is not a number");
  if (c.kind == ColumnKind::kReal) return *number;
  if (*number != std::trunc(*number) || std::fabs(*number) >= 9.2e18)
    throw DataError("column " + c.name + ": the text \"" + std::string(text) +
                    "\" is not a whole number");
  return static_cast<std::int64_t>(*number);
}

Value DoubleAssignedTo(const ColumnInfo& c, double value, char separator) {
  if (c.kind == ColumnKind::kText) return text::FormatNumber(value, separator);
  return value;
}

}  // namespace lkrva::data
