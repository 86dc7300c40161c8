// Quoting user text in messages.
#include "text/message_quote.hpp"

namespace lkrva::text {

std::string QuoteForMessage(std::string_view text) {
  if (text.size() <= kMessageQuoteBytes) return "\"" + std::string(text) + "\"";
  std::size_t cut = kMessageQuoteBytes;
  // Never half a character: back off over UTF-8 continuation bytes
  // (10xxxxxx) to the start of the character the cut would split.
  for (int i = 0; i < 3 && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80; ++i)
    --cut;
  return "\"" + std::string(text.substr(0, cut)) + "...\" (" + std::to_string(text.size()) +
         " bytes)";
}

}  // namespace lkrva::text
