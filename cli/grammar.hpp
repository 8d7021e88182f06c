#pragma once

#include <cstddef>
#include <cstdint>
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

// How many options the commands of one line of selections, from the root
// command down, may declare together. A schema is checked against it where
// it is built and in its tests; the grammar relies on it.
inline constexpr std::size_t maxSearchableOptions = 8;

// Turns the tokens into an outcome, filling the root record and the records
// of the subcommands selected on the way. Writes nothing and never stops the
// process: every failure is in the outcome. The outcome's views point into
// the tokens and the schema.
//
// Tokens are read from left to right. Every "--" is consumed, and the first
// ends option processing. A plain token selects a subcommand of the current
// command, or is a surplus token once the command has none; a token with
// leading hyphens and something else is a built-in request ("-h", "--help",
// "--version") or names an option of a selected command, with an optional
// "=value". The pass stops at a help request. At a version request or a
// failure it only goes on looking for a help token before the first "--",
// which turns the outcome into a help request. A surplus token fails the
// line only when the pass gets to its end.
parseOutcome parseCommandLine(const commandNode& root, commandRecord& rootRecord, tokenList tokens);

// What a value reads as. A value that is no boolean word is a failed
// conversion.
enum class booleanWord : std::uint8_t { notABoolean, falseWord, trueWord };

// Reads the words of trueWords as true and those of falseWords as false
// (cli/grammar_words.hpp); anything else is no boolean.
booleanWord booleanFromWord(std::string_view value);

}  // namespace p2f::cli
