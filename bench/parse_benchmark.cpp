// The cost of parseCommandLine per token, for command lines of 1 to 1M
// tokens: option tokens that all parse, surplus tokens (a failure judged
// after the last token) and option tokens with an unknown option at the end.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/records.hpp"
#include "app/schema.hpp"
#include "cli/grammar.hpp"

namespace {

enum class workload : std::uint8_t { options, surplus, failureAtEnd };

std::vector<const char*> tokensFor(workload kind, std::size_t count) {
  // Static because the returned pointers refer to the bytes of these strings, which must outlive
  // the call.
  static const std::string select = "p2f";
  static const std::string option = "-h=1";
  static const std::string surplus = "x";
  static const std::string unknown = "--bogus";
  std::vector<const char*> tokens;
  tokens.reserve(count);
  // The subcommand comes first, since its option can be named only once it is selected; it counts
  // as one of the `count` tokens.
  tokens.push_back(select.c_str());
  while (tokens.size() < count) {
    tokens.push_back(kind == workload::surplus ? surplus.c_str() : option.c_str());
  }
  // With a count of 1 the only token is the selection, which stays, so that size holds no unknown
  // option.
  if (kind == workload::failureAtEnd && count > 1) {
    tokens.back() = unknown.c_str();
  }
  return tokens;
}

void parseTokens(benchmark::State& state, workload kind) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const std::vector<const char*> tokens = tokensFor(kind, count);
  const p2f::app::programSchema schema("p2f-cli");
  for (auto _ : state) {
    // A fresh record for each pass, so none starts with a subcommand already selected; tokens and
    // schema are built once, outside the timed loop.
    p2f::app::cmdRoot root;
    p2f::cli::parseOutcome outcome = p2f::cli::parseCommandLine(schema.root, root, tokens);
    benchmark::DoNotOptimize(outcome);
    benchmark::DoNotOptimize(root);
  }
  state.SetComplexityN(static_cast<benchmark::IterationCount>(count));
  // Tokens times iterations over elapsed time, inverted to seconds per token: 1000 tokens parsed
  // in 5 microseconds show as 5 ns.
  state.counters["per_token"] =
      benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

void optionTokens(benchmark::State& state) {
  parseTokens(state, workload::options);
}
void surplusTokens(benchmark::State& state) {
  parseTokens(state, workload::surplus);
}
void failureAtEnd(benchmark::State& state) {
  parseTokens(state, workload::failureAtEnd);
}

}  // namespace

// Seven sizes, 1 to 1000000 in powers of ten, fitted to linear growth through the N set in
// parseTokens.
BENCHMARK(optionTokens)->RangeMultiplier(10)->Range(1, 1000000)->Complexity(benchmark::oN);
BENCHMARK(surplusTokens)->RangeMultiplier(10)->Range(1, 1000000)->Complexity(benchmark::oN);
BENCHMARK(failureAtEnd)->RangeMultiplier(10)->Range(1, 1000000)->Complexity(benchmark::oN);

BENCHMARK_MAIN();
