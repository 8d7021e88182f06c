#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cli/parse_outcome.hpp"

namespace p2f::cli {

// The words the grammar knows of itself, apart from any schema: the values
// a boolean option takes and the built-in requests. The grammar reads them
// to judge a line, and the completion engine to know what there is to
// offer, so a word added here is both taken and offered.

// A word of one to seven bytes as one number: its bytes from the lowest
// up, the rest zero. Any other word is 0, which no word of the tables is:
// one comparison of numbers then tells a token's word from a table's.
constexpr std::uint64_t packedWord(std::string_view word) {
  if (word.empty() || word.size() > 7) {
    return 0;
  }
  std::uint64_t bits = 0;
  for (std::size_t at = word.size(); at-- > 0;) {
    bits = (bits << 8) | static_cast<unsigned char>(word[at]);
  }
  return bits;
}

// A word held in place rather than pointed to: a table of them holds no
// address, so the static program needs no relocation at start for it.
struct grammarWord {
  char text[8];
  std::uint8_t size;
  // packedWord of the word.
  std::uint64_t bits;
  [[nodiscard]] constexpr std::string_view view() const { return {text, size}; }
};

template <std::size_t Size>
consteval grammarWord word(const char (&text)[Size]) {
  static_assert(Size >= 2 && Size <= sizeof(grammarWord::text), "a grammar word fits its place");
  grammarWord held{};
  for (std::size_t at = 0; at + 1 < Size; ++at) {
    held.text[at] = text[at];
  }
  held.size = static_cast<std::uint8_t>(Size - 1);
  held.bits = packedWord(held.view());
  return held;
}

// The values that read as true and as false, in the order they are offered.
inline constexpr grammarWord trueWords[] = {word("1"),    word("t"),    word("T"),
                                            word("TRUE"), word("true"), word("True")};
inline constexpr grammarWord falseWords[] = {word("0"),     word("f"),     word("F"),
                                             word("FALSE"), word("false"), word("False")};

// A built-in request: exactly `hyphens` hyphens, then `name`, and no value.
struct builtinToken {
  std::size_t hyphens;
  grammarWord name;
  outcomeKind request;
};

// "-h", "--help" and "--version".
inline constexpr builtinToken builtinTokens[] = {
    {.hyphens = 1, .name = word("h"), .request = outcomeKind::helpRequested},
    {.hyphens = 2, .name = word("help"), .request = outcomeKind::helpRequested},
    {.hyphens = 2, .name = word("version"), .request = outcomeKind::versionRequested},
};

}  // namespace p2f::cli
