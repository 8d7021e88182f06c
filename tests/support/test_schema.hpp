#pragma once

#include <optional>
#include <span>

#include "cli/command_node.hpp"
#include "cli/command_record.hpp"

namespace p2f::testing {

// The root command of a test schema, named "t", with these subcommands.
inline cli::commandNode rootOf(std::span<const cli::commandNode* const> subcommands) {
  return {.name = "t",
          .help = {},
          .parent = nullptr,
          .options = {},
          .subcommands = subcommands,
          .slot = nullptr};
}

// A schema beside the program's: p2f with a second boolean option, so that
// what the completion engine offers is seen to come from the schema rather
// than from a list, and its tests hold whatever the program's own schema
// declares.
struct testP2f : cli::commandRecord {
  bool help = false;
  bool verbose = false;
};
struct testRoot : cli::commandRecord {
  std::optional<testP2f> p2f;
};
struct testSchema {
  cli::optionDef options[2] = {
      {.longName = "help",
       .shortName = "h",
       .help = "Show help",
       .isBoolean = true,
       .target = cli::bindBoolean<&testP2f::help>()},
      {.longName = "verbose",
       .shortName = "v",
       .help = "Say more",
       .isBoolean = true,
       .target = cli::bindBoolean<&testP2f::verbose>()},
  };
  cli::commandNode p2f{.name = "p2f",
                       .help = "Command to execute.",
                       .parent = &root,
                       .options = options,
                       .subcommands = {},
                       .slot = cli::bindSubcommand<&testRoot::p2f>()};
  const cli::commandNode* subcommands[1] = {&p2f};
  cli::commandNode root = rootOf(subcommands);
};

}  // namespace p2f::testing
