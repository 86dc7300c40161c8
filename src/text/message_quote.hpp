// User text quoted in a message, cut to a length a terminal or a message box
// can show.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lkrva::text {

/// The most bytes of a quoted text a message shows.
inline constexpr std::size_t kMessageQuoteBytes = 100;

/// `text` in double quotes. A text longer than kMessageQuoteBytes shows its
/// beginning (cut before a UTF-8 character that would not fit whole), "..."
/// and its length: "xxxx..." (104857600 bytes). A cell, a line or a filter
/// of any size thus makes a message of a few lines.
std::string QuoteForMessage(std::string_view text);

}  // namespace lkrva::text
