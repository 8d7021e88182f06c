#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace p2f::completion {

// The words of a bash command line, as bash will pass them to the command:
// split at blanks, with quotes and backslashes removed and $'...' decoded.
// Nothing is expanded or run: a variable, a tilde, a glob, and each
// $(...), `...`, ${...}, <(...) and >(...) (nested, as a whole, blanks and
// all) stay as typed.
struct bashWords {
  // How many words the line holds; the last is the word at its end, empty
  // when the line is empty or ends in a blank.
  std::size_t count = 0;
  // Where, in the line, that last word begins.
  std::size_t lastStart = 0;
};

// Reads `line` and writes each of its words into `out`, one after another,
// each followed by a NUL byte: `out` has room for line.size() + 1 bytes,
// which every line's words fit. None when the line is not one command's
// words up to the cursor: a control or redirection operator, a comment, or
// a substitution still open at the end.
std::optional<bashWords> readBashWords(std::string_view line, char* out);

}  // namespace p2f::completion
