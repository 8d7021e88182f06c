#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "cli/command_node.hpp"
#include "cli/command_record.hpp"
#include "cli/parse_outcome.hpp"

namespace p2f::cli {

// The tokens of a command line: the argument vector without the invocation
// path. Each is a NUL-terminated byte string, as the kernel hands them over;
// they are read in place and never copied.
using tokenList = std::span<const char* const>;

// Turns the tokens into an outcome, filling the root record and the records
// of the subcommands selected on the way. Writes nothing and never stops the
// process: every failure is in the outcome. The outcome's views point into
// the tokens and the schema.
parseOutcome parseCommandLine(const commandNode& root, commandRecord& rootRecord, tokenList tokens);

// True when the token begins with a hyphen and holds a byte that is not one;
// so "", "-", "--" and longer runs of hyphens alone are not option tokens.
bool isOptionToken(const char* token);

// The first subcommand of `command`, in declaration order, named exactly
// `token`, or none.
const commandNode* lookupSubcommand(const commandNode& command, const char* token);

// The options that the command line may name so far: those of the root
// command, followed by those of each subcommand in the order of selection.
class searchableOptions {
 public:
  // How deep selections may nest; a schema is checked against it.
  static constexpr std::size_t maxDepth = 8;

  // Makes the options of a newly selected command searchable, together with
  // the record that their values go into.
  void append(std::span<const optionDef> options, commandRecord& record);

  struct match {
    const optionDef* option = nullptr;
    commandRecord* record = nullptr;
  };
  // See lookupOption.
  [[nodiscard]] match find(std::string_view name) const;

 private:
  struct level {
    std::span<const optionDef> options;
    commandRecord* record = nullptr;
  };
  level levels_[maxDepth];
  std::size_t depth_ = 0;
};

// The first searchable option, in list order, whose long or short name is
// exactly `name`, with the record of the command that declares it; none (a
// null option) when no name matches.
searchableOptions::match lookupOption(const searchableOptions& options, std::string_view name);

// The result of reading a boolean word.
struct booleanConversion {
  bool converted = false;
  bool value = false;
  // Meaningful when not converted.
  conversionFailure failure;
};

// Reads "1", "t", "T", "TRUE", "true", "True" as true and "0", "f", "F",
// "FALSE", "false", "False" as false; anything else is a conversion failure.
booleanConversion booleanFromWord(std::string_view value);

}  // namespace p2f::cli
