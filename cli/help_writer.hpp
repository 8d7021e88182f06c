#pragma once

#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "cli/byte_sink.hpp"
#include "cli/command_node.hpp"
#include "cli/parse_outcome.hpp"

namespace p2f::cli {

// In a two-column entry the help part begins after exactly this many bytes.
inline constexpr std::size_t helpColumn = 25;

// Listed in every help text, last among the options; never in a usage line.
inline constexpr optionDef builtinHelpEntry{
    .longName = "help", .shortName = "h", .help = "display this help and exit"};

// "Usage:", the names from the root command down to `command`, its options in
// brackets, and " <command> [<args>]" when it has subcommands; a line break.
void writeUsageLine(byteSink& sink, const commandNode& command);

// The usage line, the option list and, when there are subcommands, the
// command list.
void writeHelpText(byteSink& sink, const commandNode& command);

// The usage line, then "error: " with the message and a line break. The
// message is written as it stands; it carries no line break of its own.
void writeFailureReport(byteSink& sink, const commandNode& command, const failureMessage& message);

// An option as "--long, -s" beside its help text.
void writeOptionEntry(byteSink& sink, const optionDef& option);

// Two spaces, the left part (given as pieces written one after another) and
// the help part starting at helpColumn; a left part too wide for that puts the
// help part on a line of its own.
void writeTwoColumnEntry(byteSink& sink, std::initializer_list<std::string_view> leftPart,
                         std::string_view helpPart);

}  // namespace p2f::cli
