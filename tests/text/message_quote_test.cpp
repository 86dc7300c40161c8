#include "text/message_quote.hpp"

#include <gtest/gtest.h>

#include <string>

namespace lkrva::text {
namespace {

TEST(message_quote, short_texts_whole_long_ones_cut_with_their_length) {
  const std::string hundred(100, 'a');
  const struct {
    std::string text;
    std::string quoted;
  } cases[] = {
      {"", "\"\""},
      {"abc", "\"abc\""},
      {hundred, "\"" + hundred + "\""},
      {hundred + "b", "\"" + hundred + "...\" (101 bytes)"},
      {std::string(1 << 20, 'x'), "\"" + std::string(100, 'x') + "...\" (1048576 bytes)"},
      // "中" is three bytes; it would straddle the cut, so it goes whole.
      {std::string(99, 'a') + "中文", "\"" + std::string(99, 'a') + "...\" (105 bytes)"},
      {std::string(97, 'a') + "中文", "\"" + std::string(97, 'a') + "中...\" (103 bytes)"},
  };
  for (const auto& c : cases) EXPECT_EQ(QuoteForMessage(c.text), c.quoted);
}

}  // namespace
}  // namespace lkrva::text
