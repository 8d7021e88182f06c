#pragma once

#include <string>
#include <vector>

#include "app/records.hpp"
#include "app/schema.hpp"
#include "cli/parse_outcome.hpp"

namespace p2f::testing {

// One parse of the program's schema, with its results in plain terms.
struct parsedLine {
  cli::outcomeKind kind = cli::outcomeKind::parsed;
  // The rendered failure message, empty unless failed.
  std::string message;
  // "root" or "p2f".
  std::string lastSelected;
  // "absent", or the fields of the p2f record as the record line shows them
  // between its braces ("true").
  std::string record;
};

parsedLine parseProgramLine(const std::vector<std::string>& tokens);

}  // namespace p2f::testing
