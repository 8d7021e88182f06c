#pragma once

#include <cstdint>

namespace p2f::cli {

// Whether a code point stands for itself inside a quoted value: a letter,
// mark, number, punctuation or symbol character, or the ASCII space.
bool isPrintable(char32_t codePoint);

}  // namespace p2f::cli
