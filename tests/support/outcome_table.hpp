#pragma once

#include <string>
#include <vector>

namespace p2f::testing {

// One outcome of the program, as the table tests/expected/outcomes.tsv
// gives it for the program named "p2f-cli"; the shell runners read the same
// table (tests/support/outcomes.sh).
struct outcomeRow {
  std::string name;
  // Whether the system-call fault table runs it: one of each kind, and a
  // report long enough to leave in several writes.
  bool faulted = false;
  // The arguments after the program's name.
  std::vector<std::string> arguments;
  std::string out;
  std::string err;
  int status = 0;
};

const std::vector<outcomeRow>& outcomeTable();

}  // namespace p2f::testing
