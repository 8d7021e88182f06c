#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace p2f::testing {

// One outcome of the program, as the table tests/expected/outcomes.tsv
// gives it for the program named "p2f-cli"; the shell runners read the same
// table (tests/support/outcomes.sh); both read the expansion of its one
// reader, tests/support/outcome_table.py.
struct outcomeRow {
  std::string name;
  // The runs that take it besides those that take every row ("pipe",
  // "stall", ...: the table's header says which).
  std::vector<std::string> runs;
  // The arguments after the program's name.
  std::vector<std::string> arguments;
  std::string out;
  std::string err;
  int status = 0;
};

const std::vector<outcomeRow>& outcomeTable();

// The row of that name.
const outcomeRow& outcomeNamed(std::string_view name);

// The rows that the run named takes.
std::vector<outcomeRow> outcomesOf(std::string_view run);

}  // namespace p2f::testing
