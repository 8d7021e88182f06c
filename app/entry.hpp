#pragma once

#include <span>

#include "cli/byte_sink.hpp"

namespace p2f::app {

inline constexpr int exitSuccess = 0;
inline constexpr int exitCommandLineFailure = 255;

// The whole run of the program, in-process: the argument vector (possibly
// empty; its first element is the invocation path) in, the answer on `out`
// or on `err` (never on both), and the exit status back. Both sinks are
// flushed before it returns.
int runProgram(std::span<const char* const> arguments, cli::byteSink& out, cli::byteSink& err);

}  // namespace p2f::app
