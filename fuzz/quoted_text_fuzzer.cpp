// Quotes the input as the text of a failed boolean conversion does, reads
// the quoted text back with an unquoting routine written here, and checks
// that the original bytes come back exactly and that the quoted text holds
// nothing but printable characters, the ASCII space and escapes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cli/printable.hpp"
#include "cli/quoted_text.hpp"
#include "fuzz/fuzz_check.hpp"
#include "tests/support/captured_stream.hpp"

namespace {

using p2f::fuzzing::require;

int hexValue(char digit) {
  if (digit >= '0' && digit <= '9') {
    return digit - '0';
  }
  // Only lower-case digits are ever written.
  require(digit >= 'a' && digit <= 'f');
  return digit - 'a' + 10;
}

std::uint32_t readHex(std::string_view text, std::size_t& at, int digits) {
  require(at + static_cast<std::size_t>(digits) <= text.size());
  std::uint32_t value = 0;
  for (int i = 0; i < digits; ++i) {
    value = (value * 16) + static_cast<std::uint32_t>(hexValue(text[at++]));
  }
  return value;
}

void appendUtf8(std::string& out, std::uint32_t point) {
  if (point < 0x80) {
    out += static_cast<char>(point);
  } else if (point < 0x800) {
    out += static_cast<char>(0xC0 | (point >> 6));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    out += static_cast<char>(0xE0 | (point >> 12));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (point >> 18));
    out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  }
}

// Decodes one literal UTF-8 character of the quoted text; it must be valid
// and printable, as everything else is escaped.
std::uint32_t readLiteral(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 4;
  if (lead < 0x80) {
    length = 1;
  } else if (lead < 0xE0) {
    length = 2;
  } else if (lead < 0xF0) {
    length = 3;
  }
  require(lead < 0x80 || (lead >= 0xC2 && lead <= 0xF4));
  require(at + length <= text.size());
  // The bits of the lead byte that belong to the code point.
  constexpr std::uint32_t leadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  std::uint32_t point = lead & leadBits[length];
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    require((next & 0xC0) == 0x80);
    point = (point << 6) | (next & 0x3F);
  }
  // Shortest form, no surrogates, in range.
  constexpr std::uint32_t shortestFrom[] = {0, 0, 0x80, 0x800, 0x10000};
  require(point >= shortestFrom[length]);
  require(point < 0xD800 || point > 0xDFFF);
  require(point <= 0x10FFFF);
  require(p2f::cli::isPrintable(point));
  at += length;
  return point;
}

std::string unquote(std::string_view text) {
  require(text.size() >= 2 && text.front() == '"' && text.back() == '"');
  text = text.substr(1, text.size() - 2);
  std::string bytes;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] != '\\') {
      require(text[at] != '"');
      const std::size_t start = at;
      readLiteral(text, at);
      bytes.append(text.substr(start, at - start));
      continue;
    }
    require(++at < text.size());
    const char kind = text[at++];
    switch (kind) {
      case '"':
      case '\\':
        bytes += kind;
        break;
      case 'a':
        bytes += '\a';
        break;
      case 'b':
        bytes += '\b';
        break;
      case 'f':
        bytes += '\f';
        break;
      case 'n':
        bytes += '\n';
        break;
      case 'r':
        bytes += '\r';
        break;
      case 't':
        bytes += '\t';
        break;
      case 'v':
        bytes += '\v';
        break;
      case 'x': {
        const std::uint32_t value = readHex(text, at, 2);
        // A control below the space, or a byte of no valid sequence.
        require(value < 0x20 || value >= 0x80);
        bytes += static_cast<char>(value);
        break;
      }
      case 'u':
      case 'U': {
        const std::uint32_t point = readHex(text, at, kind == 'u' ? 4 : 8);
        require(kind == 'u' ? point >= 0x7F : point > 0xFFFF && point <= 0x10FFFF);
        require(point < 0xD800 || point > 0xDFFF);
        require(!p2f::cli::isPrintable(point));
        appendUtf8(bytes, point);
        break;
      }
      default:
        require(false);
    }
  }
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  p2f::testing::capturedStream stream;
  p2f::cli::writeQuoted(stream.writer(), input);
  require(unquote(stream.text()) == input);
  return 0;
}
