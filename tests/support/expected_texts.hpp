#pragma once

#include <string>

namespace p2f::testing {

// The usage lines and help texts of the program's two commands, for a root
// command named `name`. They are written out once, independently of the
// help writer, in tests/expected/ for the name "p2f-cli", which the shell
// checks read too; the usage line is each help text's first line.
std::string rootUsageLine(const std::string& name);
std::string p2fUsageLine(const std::string& name);
std::string rootHelpText(const std::string& name);
std::string p2fHelpText(const std::string& name);

}  // namespace p2f::testing
