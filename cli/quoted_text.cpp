#include "cli/quoted_text.hpp"

#include <cstddef>
#include <cstdint>

#include "cli/printable.hpp"

namespace p2f::cli {
namespace {

constexpr char32_t notDecoded = 0xFFFFFFFF;

struct decodedCharacter {
  char32_t codePoint;  // notDecoded when the lead byte starts no valid sequence
  std::size_t length;
};

constexpr bool isContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// Decodes the UTF-8 sequence at the front of `bytes` (which is not empty).
// Only shortest forms of scalar values are valid: no overlong forms, no
// surrogates, nothing above U+10FFFF. An invalid sequence decodes as its
// lead byte alone, so every byte of it is escaped on its own.
decodedCharacter decodeFront(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) {
    return {lead, 1};
  }
  std::size_t length = 0;
  char32_t codePoint = 0;
  // The second byte's range is narrower after some lead bytes; that is what
  // excludes overlong forms, surrogates and values above U+10FFFF.
  unsigned char secondLow = 0x80;
  unsigned char secondHigh = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    codePoint = lead & 0x0F;
    secondLow = lead == 0xE0 ? 0xA0 : 0x80;
    secondHigh = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    codePoint = lead & 0x07;
    secondLow = lead == 0xF0 ? 0x90 : 0x80;
    secondHigh = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return {notDecoded, 1};
  }
  if (bytes.size() < length) {
    return {notDecoded, 1};
  }
  const auto second = static_cast<unsigned char>(bytes[1]);
  if (second < secondLow || second > secondHigh) {
    return {notDecoded, 1};
  }
  codePoint = (codePoint << 6) | (second & 0x3F);
  for (std::size_t at = 2; at < length; ++at) {
    const auto next = static_cast<unsigned char>(bytes[at]);
    if (!isContinuation(next)) {
      return {notDecoded, 1};
    }
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  return {codePoint, length};
}

void writeHex(fdWriter& out, char prefix, std::uint32_t value, int digits) {
  static constexpr char hexDigits[] = "0123456789abcdef";
  out.put('\\');
  out.put(prefix);
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
    out.put(hexDigits[(value >> shift) & 0xF]);
  }
}

// The letter of a control character's named escape, or 0 when it has none.
constexpr char namedEscape(char32_t codePoint) {
  switch (codePoint) {
    case '\a':
      return 'a';
    case '\b':
      return 'b';
    case '\f':
      return 'f';
    case '\n':
      return 'n';
    case '\r':
      return 'r';
    case '\t':
      return 't';
    case '\v':
      return 'v';
    default:
      return 0;
  }
}

}  // namespace

void writeQuoted(fdWriter& out, std::string_view bytes) {
  out.put('"');
  while (!bytes.empty()) {
    const decodedCharacter character = decodeFront(bytes);
    const char32_t point = character.codePoint;
    if (point == notDecoded) {
      writeHex(out, 'x', static_cast<unsigned char>(bytes[0]), 2);
    } else if (point == '"' || point == '\\') {
      out.put('\\');
      out.put(static_cast<char>(point));
    } else if (isPrintable(point)) {
      out.put(std::string_view(bytes.begin(), bytes.begin() + character.length));
    } else if (const char letter = namedEscape(point); letter != 0) {
      out.put('\\');
      out.put(letter);
    } else if (point < ' ') {
      writeHex(out, 'x', point, 2);
    } else if (point <= 0xFFFF) {
      writeHex(out, 'u', point, 4);
    } else {
      writeHex(out, 'U', point, 8);
    }
    bytes.remove_prefix(character.length);
  }
  out.put('"');
}

}  // namespace p2f::cli
