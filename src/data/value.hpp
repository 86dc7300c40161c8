// One field value as the drivers deliver it, and its readings as text and
// as a double under the system's number rules.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace lkrva::data {

/// NULL, an integer, a double or a text. Blobs arrive as text.
using Value = std::variant<std::monostate, std::int64_t, double, std::string>;

inline bool IsNull(const Value& v) { return std::holds_alternative<std::monostate>(v); }

/// NULL or the empty text: a value that reads as no text at all (numbers
/// always have one).
inline bool IsEmptyText(const Value& v) {
  const auto* s = std::get_if<std::string>(&v);
  return IsNull(v) || (s != nullptr && s->empty());
}

/// The number `v` is as SQL compares it, when a held double can stand in
/// for it: an integer within ±2^53 (beyond, the double could differ from
/// it) or a finite double; nothing for NULL, text or NaN.
std::optional<double> ComparableNumber(const Value& v);

/// NULL reads as the empty text; numbers in the number-to-text form with
/// `separator`; text as it is.
std::string ValueToText(const Value& v, char separator);

/// NULL reads as 0; numbers as they are; text by the text-to-number rules
/// with `separator`. Raises DataError naming `what` (the column) when the
/// text is no number.
double ValueToDouble(const Value& v, char separator, const std::string& what);

}  // namespace lkrva::data
