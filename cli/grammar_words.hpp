#pragma once

#include <cstddef>
#include <string_view>

#include "cli/parse_outcome.hpp"

namespace p2f::cli {

// The words the grammar knows of itself, apart from any schema: the values
// a boolean option takes and the built-in requests. The grammar reads them
// to judge a line, and the completion engine to know what there is to
// offer, so a word added here is both taken and offered.

// The values that read as true and as false, in the order they are offered.
inline constexpr std::string_view trueWords[] = {"1", "t", "T", "TRUE", "true", "True"};
inline constexpr std::string_view falseWords[] = {"0", "f", "F", "FALSE", "false", "False"};

// A built-in request: exactly `hyphens` hyphens, then `name`, and no value.
struct builtinToken {
  std::size_t hyphens;
  std::string_view name;
  outcomeKind request;
};

// "-h", "--help" and "--version".
inline constexpr builtinToken builtinTokens[] = {
    {.hyphens = 1, .name = "h", .request = outcomeKind::helpRequested},
    {.hyphens = 2, .name = "help", .request = outcomeKind::helpRequested},
    {.hyphens = 2, .name = "version", .request = outcomeKind::versionRequested},
};

}  // namespace p2f::cli
