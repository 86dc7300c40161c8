// Quoting user text in messages.
#include "text/message_quote.hpp"

namespace lkrva::text {

std::string QuoteForMessage(std::string_view text) {
  // Built by appending into one string: GCC 12 at -O2 and above mistakes the
  // operator+ chain of a literal and a string for an overlapping memcpy
  // (-Wrestrict).
  std::string out = "\"";
  if (text.size() <= kMessageQuoteBytes) {
    out.append(text);
    out += '"';
    return out;
  }
  std::size_t cut = kMessageQuoteBytes;
  // Never half a character: back off over UTF-8 continuation bytes
  // (10xxxxxx) to the start of the character the cut would split.
  for (int i = 0; i < 3 && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80; ++i)
    --cut;
  out.append(text.substr(0, cut));
  out += "...\" (";
  out += std::to_string(text.size());
  out += " bytes)";
  return out;
}

}  // namespace lkrva::text
