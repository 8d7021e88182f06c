#pragma once

#include <span>
#include <string_view>

#include "cli/command_record.hpp"

namespace p2f::cli {

// One option of a command. It can be named on the command line only once its
// command has been selected.
struct optionDef {
  // Names hold no "=" and no NUL: a token names an option up to its first
  // "=" or its end.
  std::string_view longName;
  // One byte, or empty when the option has no short name.
  std::string_view shortName;
  std::string_view help;
  // Every option this grammar knows is boolean: it needs no value token, and
  // an attached value must be a boolean word.
  bool isBoolean = true;
  // The field in the record of the declaring command; none for an entry that
  // belongs to no command (the built-in help entry of the help text).
  booleanTarget target = nullptr;
};

// One command of the schema: the root command or a subcommand. The schema is
// plain data, built before parsing and only read afterwards; nodes refer to
// one another and to their options by address, so they stay where they were
// built for as long as they are used.
struct commandNode {
  std::string_view name;
  // Shown in the parent's list of commands; the root command's is never shown.
  std::string_view help;
  // None for the root command.
  const commandNode* parent = nullptr;
  // In declaration order.
  std::span<const optionDef> options;
  // In declaration order.
  std::span<const commandNode* const> subcommands;
  // Where selecting this command creates its record; none for the root
  // command, whose record the caller of the grammar hands over.
  subcommandSlot slot = nullptr;
};

}  // namespace p2f::cli
