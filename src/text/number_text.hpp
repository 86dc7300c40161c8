// Numbers as text, and text as numbers, in the system's one form.
//
// Number to text (a depth in SQL, a result written as text, every number the
// tool prints): at most 15 significant digits, correctly rounded (an exact tie
// goes to the even digit); trailing zeros dropped; a minus sign for negatives;
// no thousands separator; the decimal separator only when a fraction remains.
// Fixed notation for 0 and for magnitudes from 0.0001 up to below 10^15 once
// rounded, with "0" before the separator below 1 (0.0005); otherwise
// scientific: one digit, the fraction, "E", "-" for a negative exponent, the
// exponent without leading zeros (5E-5, 1E15).
//
// Exact form (lkrva compute --exact and the like): the shortest text that
// reads back to the very same double, with a point and whatever notation is
// shorter (0.1, 1234.5, 1.7e+308, -0), for checking results bit for bit.
//
// Neither form has a text for an infinity or NaN: writing one raises
// NotAFiniteNumber, so that no such text ever reaches a table or a file.
//
// Text to number: blanks (spaces only) around the number are ignored; an
// optional sign, decimal digits with at most one decimal separator before,
// among or after them, then optionally "E" or "e", an optional sign and at
// least one digit. Before the exponent stands at least one digit or the
// separator. Anything else (a thousands separator, a second separator, any
// other character, an empty text, blanks alone, a lone sign) is no number,
// and so is a number beyond the range of a double (1E400), except one less
// than half a unit of the 15th digit above it: the largest double is written
// 1.79769313486232E308, and that text reads back as the largest double. A
// number too small for a double becomes the nearest double, which may be 0.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace lkrva::text {

/// An infinity or NaN handed to be written: it has no number text.
class NotAFiniteNumber : public std::range_error {
 public:
  using std::range_error::range_error;
};

/// The longest text WriteNumber or WriteExactNumber produces
/// ("-1.23456789012345E-308", "-2.2250738585072014e-308" and the like).
inline constexpr int kMaxNumberText = 32;

/// Writes `value` in the number-to-text form at `out`, which has room for
/// kMaxNumberText characters; returns the end of what was written.
/// Raises NotAFiniteNumber for an infinity or NaN, writing nothing.
char* WriteNumber(char* out, double value, char separator);
/// WriteNumber, also giving what ParseNumber gives for the text written,
/// mostly computed from the digits instead of read back.
char* WriteNumber(char* out, double value, char separator, std::optional<double>& as_read);

/// Writes `value` in the exact form (the shortest text that reads back to
/// the same double, a point as separator, no locale) at `out`, which has
/// room for kMaxNumberText characters; returns the end of what was written.
/// Raises NotAFiniteNumber for an infinity or NaN, writing nothing.
char* WriteExactNumber(char* out, double value);

/// Appends `value` in the number-to-text form to `out`.
void AppendNumber(std::string& out, double value, char separator);
/// Appends `value` in the exact form to `out`.
void AppendExactNumber(std::string& out, double value);

/// `value` in the number-to-text form.
std::string FormatNumber(double value, char separator);

/// The nearest double to `text` by the text-to-number rules, or nothing when
/// the text is no number.
std::optional<double> ParseNumber(std::string_view text, char separator);

/// The value `value` has once written in the number-to-text form and read
/// back (rounded to 15 significant digits); infinities and NaN, which have
/// no text, unchanged.
double AsWrittenNumber(double value, char separator = '.');

}  // namespace lkrva::text
