// Runs the whole program on an argument vector made from the input: the
// input split at NUL bytes (no argument can hold one), the first element the
// invocation path, an empty input the empty vector. Checks what every run
// must give, whatever the arguments.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.hpp"
#include "tests/support/expected_texts.hpp"
#include "tests/support/in_process_run.hpp"
#include "tests/support/outcome_table.hpp"

namespace {

using p2f::fuzzing::require;

// The lines on standard output that name no command, whatever the
// invocation path: the record lines and the version line of the outcome
// table (its help texts are the program's name's, and follow below).
bool isNamelessAnswer(const std::string& out) {
  static const std::vector<std::string> answers = [] {
    std::vector<std::string> lines;
    for (const p2f::testing::outcomeRow& row : p2f::testing::outcomeTable()) {
      if (!row.out.empty() && row.out != p2f::testing::rootHelpText("p2f-cli") &&
          row.out != p2f::testing::p2fHelpText("p2f-cli")) {
        lines.push_back(row.out);
      }
    }
    return lines;
  }();
  return std::ranges::find(answers, out) != answers.end();
}

// The root command's name, worked out here without the program's code.
std::string rootName(const std::string& path) {
  if (path.empty()) {
    return ".";
  }
  const std::size_t last = path.find_last_not_of('/');
  if (last == std::string::npos) {
    return "/";
  }
  const std::size_t slash = path.rfind('/', last);
  return path.substr(slash == std::string::npos ? 0 : slash + 1,
                     slash == std::string::npos ? last + 1 : last - slash);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> arguments;
  if (!input.empty()) {
    std::size_t start = 0;
    for (;;) {
      const std::size_t nul = input.find('\0', start);
      arguments.push_back(input.substr(start, nul - start));
      if (nul == std::string::npos) {
        break;
      }
      start = nul + 1;
    }
  }

  const p2f::testing::runResult first = p2f::testing::runInProcess(arguments);
  // Exactly one stream answers, and the status follows the stream.
  require(first.out.empty() != first.err.empty());
  require(first.status == (first.err.empty() ? 0 : 255));

  const std::string name = arguments.empty() ? "" : rootName(arguments[0]);
  const std::string rootUsage = p2f::testing::rootUsageLine(name);
  const std::string p2fUsage = p2f::testing::p2fUsageLine(name);
  if (!first.out.empty()) {
    require(isNamelessAnswer(first.out) || first.out == p2f::testing::rootHelpText(name) ||
            first.out == p2f::testing::p2fHelpText(name));
    // Only a run with arguments after the path can answer otherwise than a
    // run with none.
    require(arguments.size() > 1 || first.out == p2f::testing::outcomeNamed("nil").out);
  } else {
    // The usage line of the command reached, then one error line; tokens
    // may carry line feeds into it, so only its start and end are fixed.
    std::string_view report = first.err;
    const bool rootReport = report.starts_with(rootUsage);
    require(rootReport || report.starts_with(p2fUsage));
    report.remove_prefix(rootReport ? rootUsage.size() : p2fUsage.size());
    require(report.starts_with("error: "));
    report.remove_prefix(7);
    require(!report.empty() && report.back() == '\n');
    require(report.starts_with("invalid subcommand: ") || report.starts_with("unknown argument ") ||
            report.starts_with("error processing ") ||
            report.starts_with("too many positional arguments at '"));
    // Only the surplus failure happens after p2f without naming a token
    // that follows it; invalid subcommands are met at the root.
    if (report.starts_with("invalid subcommand: ")) {
      require(rootReport);
    }
    if (report.starts_with("too many positional arguments at '")) {
      require(!rootReport);
    }
  }

  // Nothing is carried from one run to the next.
  const p2f::testing::runResult second = p2f::testing::runInProcess(arguments);
  require(second.out == first.out && second.err == first.err && second.status == first.status);
  return 0;
}
