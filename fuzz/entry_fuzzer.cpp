// Runs the whole program on an argument vector made from the input: the
// input split at NUL bytes (no argument can hold one), the first element the
// invocation path, an empty input the empty vector. Checks what every run
// must give, whatever the arguments.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.hpp"
#include "tests/support/expected_texts.hpp"
#include "tests/support/in_process_run.hpp"

namespace {

using p2f::fuzzing::require;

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
    require(first.out == "<nil>\n" || first.out == "&{false}\n" || first.out == "&{true}\n" ||
            first.out == "\n" || first.out == p2f::testing::rootHelpText(name) ||
            first.out == p2f::testing::p2fHelpText(name));
    // Only a run with arguments after the path can be anything but "<nil>".
    require(arguments.size() > 1 || first.out == "<nil>\n");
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
