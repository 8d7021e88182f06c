#pragma once

#include <string>

namespace p2f::testing {

// The usage lines and help texts of the program's two commands, written out
// independently of the help writer, for a root command named `name`.
inline std::string rootUsageLine(const std::string& name) {
  return "Usage: " + name + " <command> [<args>]\n";
}

inline std::string p2fUsageLine(const std::string& name) {
  return "Usage: " + name + " p2f [--help]\n";
}

inline std::string rootHelpText(const std::string& name) {
  return rootUsageLine(name) +
         "\nOptions:\n"
         "  --help, -h             display this help and exit\n"
         "\nCommands:\n"
         "  p2f                    Command to execute.\n";
}

inline std::string p2fHelpText(const std::string& name) {
  return p2fUsageLine(name) +
         "\nOptions:\n"
         "  --help, -h             Show help\n"
         "  --help, -h             display this help and exit\n";
}

}  // namespace p2f::testing
