// Number text: whatever text reads as a number is written and read again
// and comes back within its 15-digit rounding, the written text being a
// fixed point; every finite double (the input's first eight bytes) is
// written and read back the same way; the exact form gives back the very
// bits.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "text/number_text.hpp"

namespace {

using lkrva::text::FormatNumber;
using lkrva::text::kMaxNumberText;
using lkrva::text::ParseNumber;

std::string Bits(double v) {
  char exact[kMaxNumberText + 1] = {};
  lkrva::text::WriteExactNumber(exact, v);
  return exact;
}

/// `v` (finite) written in both forms must read back.
void CheckWritten(double v, char separator) {
  LKRVA_FUZZ_CHECK(std::isfinite(v), "a number read is not finite");
  char text[kMaxNumberText];
  std::optional<double> as_read;
  const char* end = lkrva::text::WriteNumber(text, v, separator, as_read);
  const std::string written(text, static_cast<std::size_t>(end - text));
  LKRVA_FUZZ_CHECK(written.size() <= static_cast<std::size_t>(kMaxNumberText), written);
  const std::optional<double> back = ParseNumber(written, separator);
  LKRVA_FUZZ_CHECK(back.has_value(), Bits(v) + " is written \"" + written + "\", no number");
  LKRVA_FUZZ_CHECK(as_read.has_value() && std::bit_cast<std::uint64_t>(*as_read) ==
                                              std::bit_cast<std::uint64_t>(*back),
                   "WriteNumber's reading of \"" + written + "\" is not ParseNumber's");
  LKRVA_FUZZ_CHECK(FormatNumber(*back, separator) == written,
                   "\"" + written + "\" read and written again differs");
  // Within half a unit in the 15th digit of what was written.
  const double unit = v == 0 ? 0 : std::pow(10.0, std::floor(std::log10(std::fabs(v))) - 14);
  LKRVA_FUZZ_CHECK(std::fabs(*back - v) <= unit,
                   Bits(v) + " written \"" + written + "\" reads " + Bits(*back));
  LKRVA_FUZZ_CHECK(std::bit_cast<std::uint64_t>(lkrva::text::AsWrittenNumber(v, separator)) ==
                       std::bit_cast<std::uint64_t>(*back),
                   "AsWrittenNumber differs for " + written);

  char exact[kMaxNumberText];
  const char* exact_end = lkrva::text::WriteExactNumber(exact, v);
  const std::string_view exact_text(exact, static_cast<std::size_t>(exact_end - exact));
  const std::optional<double> exact_back = ParseNumber(exact_text, '.');
  LKRVA_FUZZ_CHECK(exact_back.has_value() &&
                       std::bit_cast<std::uint64_t>(*exact_back) == std::bit_cast<std::uint64_t>(v),
                   "exact form \"" + std::string(exact_text) + "\" does not read back bit for bit");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the separator (a comma, else a point); the rest
  // is the text.
  const char separator = data[0] == ',' ? ',' : '.';
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (const std::optional<double> v = ParseNumber(text, separator)) CheckWritten(*v, separator);
  if (text.size() >= sizeof(double)) {
    double v = 0;
    std::memcpy(&v, text.data(), sizeof v);
    if (std::isfinite(v)) CheckWritten(v, separator);
  }
  return 0;
}
