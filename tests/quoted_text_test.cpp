#include <gtest/gtest.h>
#include <unicode/utf8.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "cli/printable.hpp"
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

// The quoting as its rules read, with the decoding left to ICU's UTF-8
// macros, which follow the Unicode standard's table of well-formed byte
// sequences: where they find none, the byte at hand is escaped alone and the
// reading goes on at the next byte. Which characters are printable is the
// table's own answer, checked against ICU on its own.
std::string quotedByReference(std::string_view bytes) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const auto length = static_cast<std::int32_t>(bytes.size());
  std::string quoted = "\"";
  char escape[16];
  for (std::int32_t at = 0; at < length;) {
    const std::int32_t start = at;
    UChar32 point = 0;
    U8_NEXT(data, at, length, point);  // NOLINT(bugprone-inc-dec-in-conditions): ICU's macro
    if (point < 0) {
      std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(data[start]));
      quoted += escape;
      at = start + 1;
      continue;
    }
    const char* named = nullptr;
    switch (point) {
      case 0x07:
        named = "\\a";
        break;
      case 0x08:
        named = "\\b";
        break;
      case 0x09:
        named = "\\t";
        break;
      case 0x0A:
        named = "\\n";
        break;
      case 0x0B:
        named = "\\v";
        break;
      case 0x0C:
        named = "\\f";
        break;
      case 0x0D:
        named = "\\r";
        break;
      case '"':
        named = "\\\"";
        break;
      case '\\':
        named = "\\\\";
        break;
      default:
        break;
    }
    if (named != nullptr) {
      quoted += named;
    } else if (cli::isPrintable(static_cast<char32_t>(point))) {
      quoted.append(
          bytes.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(at - start)));
    } else {
      const char* form = "\\U%08x";
      if (point < 0x20) {
        form = "\\x%02x";
      } else if (point <= 0xFFFF) {
        form = "\\u%04x";
      }
      std::snprintf(escape, sizeof escape, form, static_cast<unsigned>(point));
      quoted += escape;
    }
  }
  return quoted + "\"";
}

// Quotes a batch of values one after another on one stream and compares the
// whole with the reference; on a difference, finds the first value that
// differs.
void expectBatchAsReference(const std::vector<std::string>& values) {
  static capturedStream stream;
  stream.clear();
  std::string expected;
  for (const std::string& value : values) {
    cli::writeQuoted(stream.writer(), value);
    expected += quotedByReference(value);
  }
  if (stream.text() == expected) {
    return;
  }
  for (const std::string& value : values) {
    ASSERT_EQ(quotedText(value), quotedByReference(value)) << ::testing::PrintToString(value);
  }
}

std::string bytesOf(std::initializer_list<unsigned> values) {
  std::string bytes;
  for (const unsigned value : values) {
    bytes += static_cast<char>(value);
  }
  return bytes;
}

// The first bytes in eight ranges of 32, each a test of its own: the values
// below are many, and the eight run side by side.
constexpr unsigned firstBytesPerRange = 32;

class everyFirstByte : public ::testing::TestWithParam<unsigned> {
 protected:
  static unsigned from() { return GetParam(); }
  static unsigned to() { return GetParam() + firstBytesPerRange; }
};

std::string rangeName(const ::testing::TestParamInfo<unsigned>& info) {
  std::array<char, 16> name{};
  std::snprintf(name.data(), name.size(), "from%02X", info.param);
  return name.data();
}

INSTANTIATE_TEST_SUITE_P(writeQuoted, everyFirstByte,
                         ::testing::Range(0U, 256U, firstBytesPerRange), rangeName);

// Every value of one, two and three bytes, batched by the first byte.
TEST_P(everyFirstByte, agreesWithTheReferenceOnEveryValueOfUpToThreeBytes) {
  std::vector<std::string> values;
  for (unsigned first = from(); first < to(); ++first) {
    values.clear();
    values.push_back(bytesOf({first}));
    for (unsigned second = 0; second < 256; ++second) {
      values.push_back(bytesOf({first, second}));
      for (unsigned third = 0; third < 256; ++third) {
        values.push_back(bytesOf({first, second, third}));
      }
    }
    expectBatchAsReference(values);
    if (HasFatalFailure()) {
      return;
    }
  }
}

// Four bytes: every first and second byte (which hold the bounds of the
// longest forms: F0 90, F4 8F, F4 90), with the third and fourth at each
// bound of a continuation byte and beyond.
TEST_P(everyFirstByte, agreesWithTheReferenceOnFourByteValuesAtEachBound) {
  constexpr std::array<unsigned, 6> bounds = {0x00, 0x7F, 0x80, 0xBF, 0xC0, 0xFF};
  std::vector<std::string> values;
  for (unsigned first = from(); first < to(); ++first) {
    values.clear();
    for (unsigned second = 0; second < 256; ++second) {
      for (const unsigned third : bounds) {
        for (const unsigned fourth : bounds) {
          values.push_back(bytesOf({first, second, third, fourth}));
        }
      }
    }
    expectBatchAsReference(values);
    if (HasFatalFailure()) {
      return;
    }
  }
}

}  // namespace
}  // namespace p2f::testing
