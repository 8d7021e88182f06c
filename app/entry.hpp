#pragma once

#include <span>

#include "cli/fd_writer.hpp"

namespace p2f::app {

inline constexpr int exitSuccess = 0;
inline constexpr int exitCommandLineFailure = 255;

// The whole run of the program, in-process: the argument vector (possibly
// empty; its first element is the invocation path) in, the answer on `out`
// or on `err` (never on both), and the exit status back. What it wrote has
// left both writers when it returns.
int runProgram(std::span<const char* const> arguments, cli::fdWriter& out, cli::fdWriter& err);

}  // namespace p2f::app
