#pragma once

#include <cstdint>
#include <string_view>

namespace p2f::cli {

// Whether a code point stands for itself inside a quoted value: a letter,
// mark, number, punctuation or symbol character, or the ASCII space.
bool isPrintable(char32_t codePoint);

// The Unicode edition that the table of printable characters was made from.
std::string_view printableTableVersion();

}  // namespace p2f::cli
