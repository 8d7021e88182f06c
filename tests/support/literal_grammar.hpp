#pragma once

#include <string>
#include <vector>

#include "tests/support/program_parse.hpp"

namespace p2f::testing {

// The program's grammar written down as plainly as it reads, step by step:
// the whole list of surplus tokens, the help scan over the whole vector from
// its first token, messages built as strings. It shares no code with the
// program's grammar, so the two can be compared on many command lines.
// It quotes only ASCII values correctly; feed it nothing else.
parsedLine parseLiterally(const std::vector<std::string>& tokens);

}  // namespace p2f::testing
