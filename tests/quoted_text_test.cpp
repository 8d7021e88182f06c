#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "cli/quoted_text.hpp"
#include "tests/support/captured_stream.hpp"

namespace p2f::testing {
namespace {

std::string quotedText(std::string_view bytes) {
  capturedStream stream;
  cli::writeQuoted(stream.writer(), bytes);
  return stream.text();
}

TEST(writeQuoted, escapesEachClassOfCharacter) {
  using namespace std::string_literals;
  const std::pair<std::string, std::string> cases[] = {
      {"", R"("")"},
      {"yes", R"("yes")"},
      {"a b", R"("a b")"},
      // Quote and backslash.
      {R"(say "hi" \ )", R"("say \"hi\" \\ ")"},
      // Printable beyond ASCII stands for itself: Latin-1, CJK, a mark, an emoji.
      {"é中\u0301😀", "\"é中\u0301😀\""},
      // The named control escapes.
      {"\a\b\f\n\r\t\v", R"("\a\b\f\n\r\t\v")"},
      // Other characters below the space.
      {"\x01\x1b\x1f"s, R"("\x01\x1b\x1f")"},
      {"\0"s, R"("\x00")"},
      // DEL, the soft hyphen and spaces other than U+0020 are not printable.
      {"\x7f", R"("\u007f")"},
      {"\u00ad", R"("\u00ad")"},
      {"\u00a0\u2003\u3000", R"("\u00a0\u2003\u3000")"},
      {"\u2028\u200b\ufeff", R"("\u2028\u200b\ufeff")"},
      // Unassigned and private-use characters.
      {"\u0378\ue000", R"("\u0378\ue000")"},
      // Not printable above U+FFFF.
      {"\U000E0001\U0010FFFF\U000F0000", R"("\U000e0001\U0010ffff\U000f0000")"},
      // Printable above U+FFFF.
      {"\U00010000", "\"\U00010000\""},
      // Either side of the four-digit form's end: the last code points below
      // U+10000 (not characters), and the first unassigned one and the very
      // last one above it.
      {"\ufffe", R"("\ufffe")"},
      {"\uffff", R"("\uffff")"},
      {"\U0001000C", R"("\U0001000c")"},
      {"\U0010FFFF", R"("\U0010ffff")"},
      // The replacement character is printable.
      {"\ufffd", "\"\ufffd\""},
      // Invalid UTF-8: each byte on its own.
      {"\xff", R"("\xff")"},
      {"\x80\xbf", R"("\x80\xbf")"},
      {"a\xc3", R"("a\xc3")"},                        // truncated at the end
      {"\xe4\xb8z", R"("\xe4\xb8z")"},                // truncated before a letter
      {"\xc0\xaf", R"("\xc0\xaf")"},                  // overlong slash
      {"\xe0\x80\xaf", R"("\xe0\x80\xaf")"},          // overlong, three bytes
      {"\xf0\x82\x82\xac", R"("\xf0\x82\x82\xac")"},  // overlong, four bytes
      {"\xed\xa0\x80", R"("\xed\xa0\x80")"},          // surrogate U+D800
      {"\xf4\x90\x80\x80", R"("\xf4\x90\x80\x80")"},  // above U+10FFFF
      {"\xf8\x88\x80\x80\x80", R"("\xf8\x88\x80\x80\x80")"},
      {"\xc3\xa9\xa9", "\"é\\xa9\""},  // valid, then a stray continuation
      // A lead byte cut short by a byte that continues nothing, in the
      // second, third and fourth place; what follows is read afresh.
      {"\xc3z", R"("\xc3z")"},
      {"\xe4z", R"("\xe4z")"},
      {"\xf0z", R"("\xf0z")"},
      {"\xe4\xb8\xc3\xa9", "\"\\xe4\\xb8é\""},
      {"\xf0\x9f\x98z", R"("\xf0\x9f\x98z")"},
      {"\xf0\x9f\xc3\xa9", "\"\\xf0\\x9fé\""},
      // Overlong forms of three and four bytes.
      {"\xf0\x8f\xbf\xbf", R"("\xf0\x8f\xbf\xbf")"},
  };
  for (const auto& [bytes, expected] : cases) {
    EXPECT_EQ(quotedText(bytes), expected) << ::testing::PrintToString(bytes);
  }
}

// Bytes that lead no sequence at all: C0 and C1 (only overlong forms) and
// F5 to FF (beyond U+10FFFF), each before continuation bytes.
TEST(writeQuoted, escapesBytesThatLeadNoSequence) {
  std::vector<unsigned> leads = {0xC0, 0xC1};
  for (unsigned lead = 0xF5; lead <= 0xFF; ++lead) {
    leads.push_back(lead);
  }
  for (const unsigned lead : leads) {
    const std::string bytes = {static_cast<char>(lead), '\x80', '\x80', '\x80'};
    char expected[32];
    std::snprintf(expected, sizeof expected, R"("\x%02x\x80\x80\x80")", lead);
    EXPECT_EQ(quotedText(bytes), expected) << std::hex << lead;
  }
}

TEST(writeQuoted, keepsLongValuesWhole) {
  const std::string value(200000, 'a');
  EXPECT_EQ(quotedText(value), "\"" + value + "\"");
  const std::string controls(70000, '\x01');
  std::string expected = "\"";
  for (std::size_t at = 0; at < controls.size(); ++at) {
    expected += "\\x01";
  }
  EXPECT_EQ(quotedText(controls), expected + "\"");
}

}  // namespace
}  // namespace p2f::testing
