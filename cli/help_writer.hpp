#pragma once

#include "cli/command_node.hpp"
#include "cli/fd_writer.hpp"
#include "cli/parse_outcome.hpp"

namespace p2f::cli {

// "Usage:", the names from the root command down to `command`, its options in
// brackets, and " <command> [<args>]" when it has subcommands; a line break.
void writeUsageLine(fdWriter& out, const commandNode& command);

// The usage line, the option list (the command's own options, then the
// built-in help entry) and, when there are subcommands, the command list.
void writeHelpText(fdWriter& out, const commandNode& command);

// The usage line, then "error: " with the message and a line break. The
// message carries no line break of its own.
void writeFailureReport(fdWriter& out, const commandNode& command, const failureMessage& message);

}  // namespace p2f::cli
