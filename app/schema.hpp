#pragma once

#include <string_view>
#include <type_traits>

#include "cli/command_node.hpp"
#include "cli/grammar.hpp"

namespace p2f::app {

// The program's command schema: the root command, named after the
// invocation path, with the one subcommand p2f and its one option. The nodes
// point at one another, so the schema stays where it was built.
struct programSchema {
  explicit programSchema(std::string_view rootName);
  programSchema(const programSchema&) = delete;
  programSchema& operator=(const programSchema&) = delete;

  // Set in the constructor with the others, not as default member
  // initializers: the whole schema is then built in place at run time, with
  // no copy of it, and no pointer, in the program's data.
  cli::optionDef p2fOptions[1];  // NOLINT(modernize-use-default-member-init)
  cli::commandNode p2f;
  const cli::commandNode* rootSubcommands[1];  // NOLINT(modernize-use-default-member-init)
  cli::commandNode root;
};

// The root command declares no options, so the line of selections root, p2f
// makes p2f's searchable: within what the grammar holds.
static_assert(std::extent_v<decltype(programSchema::p2fOptions)> <= cli::maxSearchableOptions);

}  // namespace p2f::app
