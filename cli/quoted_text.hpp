#pragma once

#include <string_view>

#include "cli/fd_writer.hpp"

namespace p2f::cli {

// Writes the bytes between double quotes so that the quoted text shows
// exactly which bytes they were:
// - a double quote or a backslash gets a backslash in front;
// - a printable character (see isPrintable) stands for itself;
// - bell, backspace, form feed, line feed, carriage return and the tabs are
//   written \a \b \f \n \r \t \v;
// - any other character below the space, and every byte that is not part of
//   a valid UTF-8 sequence, is written \x and two lower-case hex digits;
// - any other character is written \u and four, or above U+FFFF \U and
//   eight, lower-case hex digits.
void writeQuoted(fdWriter& out, std::string_view bytes);

}  // namespace p2f::cli
