/*
 * Decides the outcome of a command line in one pass over the tokens, followed by a scan for help
 * when the pass ends in anything but a plain parse. The pass carries a small state along: whether
 * p2f is selected, whether options have ended, the help flag and the surplus tokens. Stopping
 * early keeps the state reached so far, and the result reports it.
 */
#include "tests/support/literal_grammar.hpp"

#include <optional>

namespace p2f::testing {
namespace {

struct literalState {
  bool p2fSelected = false;  // current command is p2f
  bool optionsEnded = false;
  std::vector<std::string> surplus;
  std::optional<bool> help;  // the p2f record, absent until selected
};

// Tokens made of hyphens alone, such as "-" and "---", are not options, nor is an empty token.
bool isOption(const std::string& token) {
  return !token.empty() && token[0] == '-' && token.find_first_not_of('-') != std::string::npos;
}

std::string quoteAscii(const std::string& value) {
  std::string quoted = "\"";
  for (const char byte : value) {
    if (byte == '"' || byte == '\\') {
      quoted += '\\';
    }
    quoted += byte;
  }
  return quoted + "\"";
}

std::optional<bool> boolean(const std::string& word) {
  for (const char* yes : {"1", "t", "T", "TRUE", "true", "True"}) {
    if (word == yes) {
      return true;
    }
  }
  for (const char* no : {"0", "f", "F", "FALSE", "false", "False"}) {
    if (word == no) {
      return false;
    }
  }
  return std::nullopt;
}

}  // namespace

parsedLine parseLiterally(const std::vector<std::string>& tokens) {
  literalState state;
  parsedLine line;
  line.kind = cli::outcomeKind::parsed;
  bool stopped = false;
  for (const std::string& token : tokens) {
    // Each "--" is dropped, a second one too. After it "-h" counts as positional, yet "p2f" can
    // still be selected.
    if (token == "--") {
      state.optionsEnded = true;
      continue;
    }
    if (!isOption(token) || state.optionsEnded) {
      if (!state.p2fSelected) {
        if (token == "p2f") {
          state.p2fSelected = true;
          state.help = false;
          continue;
        }
        line.kind = cli::outcomeKind::failed;
        line.message = "invalid subcommand: " + token;
        stopped = true;
        break;
      }
      state.surplus.push_back(token);
      continue;
    }
    if (token == "-h" || token == "--help") {
      line.kind = cli::outcomeKind::helpRequested;
      stopped = true;
      break;
    }
    if (token == "--version") {
      line.kind = cli::outcomeKind::versionRequested;
      stopped = true;
      break;
    }
    // "---h=0" gives the name "h" and the value "0". Without "=", equals is npos and the name is
    // the whole rest.
    const std::string rest = token.substr(token.find_first_not_of('-'));
    const std::size_t equals = rest.find('=');
    const std::string name = rest.substr(0, equals);
    std::string value = equals == std::string::npos ? "" : rest.substr(equals + 1);
    if (!state.p2fSelected || (name != "help" && name != "h")) {
      line.kind = cli::outcomeKind::failed;
      line.message = "unknown argument " + token;
      stopped = true;
      break;
    }
    // "--help=" therefore means the same as a value of "true".
    if (value.empty()) {
      value = "true";
    }
    const std::optional<bool> converted = boolean(value);
    if (!converted) {
      line.kind = cli::outcomeKind::failed;
      line.message = "error processing " + token + ": booleanFromWord: parsing " +
                     quoteAscii(value) + ": invalid syntax";
      stopped = true;
      break;
    }
    // The last value wins: "--help=1 --help=0" leaves false.
    state.help = converted;
  }
  // Surplus tokens count only once the whole line is read, so "p2f a --x" reports "--x", while
  // "p2f a b" reports 'a'.
  if (!stopped && !state.surplus.empty()) {
    line.kind = cli::outcomeKind::failed;
    line.message = "too many positional arguments at '" + state.surplus.front() + "'";
  }
  // Help beats a failure or a version request wherever it stands before "--": "x --help" asks for
  // help, "x -- --help" stays failed.
  if (line.kind != cli::outcomeKind::parsed) {
    for (const std::string& token : tokens) {
      if (token == "--") {
        break;
      }
      if (token == "-h" || token == "--help") {
        line.kind = cli::outcomeKind::helpRequested;
        line.message.clear();
        break;
      }
    }
  }
  line.lastSelected = state.p2fSelected ? "p2f" : "root";
  if (!state.help.has_value()) {
    line.record = "absent";
  } else {
    line.record = state.help.value() ? "true" : "false";
  }
  return line;
}

}  // namespace p2f::testing
