// Connection strings: any text either parses or raises DataError with a
// short message; a parsed string printed and parsed again gives the same
// entries, and printing is then a fixed point.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "data/connection_string.hpp"
#include "data/error.hpp"
#include "fuzz_check.hpp"

using lkrva::data::ConnectionString;
using lkrva::data::DataError;

namespace {

// A message quotes the text by its beginning only (text::QuoteForMessage).
constexpr std::size_t kLongestMessage = 1000;

void CheckMessage(const DataError& e) {
  const std::string message = e.what();
  LKRVA_FUZZ_CHECK(message.size() <= kLongestMessage, message.substr(0, kLongestMessage));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ConnectionString cs;
  try {
    cs = ConnectionString::Parse(text);
  } catch (const DataError& e) {
    CheckMessage(e);
    return 0;
  }
  const std::string printed = cs.ToString();
  ConnectionString again;
  try {
    again = ConnectionString::Parse(printed);
  } catch (const DataError& e) {
    LKRVA_FUZZ_CHECK(false, "printed \"" + printed + "\" does not parse: " + e.what());
  }
  LKRVA_FUZZ_CHECK(again.Entries() == cs.Entries(),
                   "printed \"" + printed + "\" reads back otherwise");
  LKRVA_FUZZ_CHECK(again.ToString() == printed, "printing \"" + printed + "\" again differs");
  for (const auto& [key, value] : cs.Entries())
    LKRVA_FUZZ_CHECK(again.Get(key).has_value(), "key \"" + key + "\" lost");
  try {
    lkrva::data::ClassifyConnection(cs);
  } catch (const DataError& e) {
    CheckMessage(e);
  }
  return 0;
}
