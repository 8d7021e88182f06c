#pragma once

#include <span>
#include <string_view>

#include "cli/command_node.hpp"
#include "cli/command_record.hpp"
#include "cli/fd_writer.hpp"

namespace p2f::completion {

// Offers each word that may stand where `current` is typed, after the words
// that tokens holds before its last slot (the words that follow the
// command word); that last slot is the judge's, which puts each candidate
// there in turn.
//
// The candidates come from the schema and the grammar's words: each
// command's subcommands by name, where a plain word is typed; the built-in
// requests and each option's "--LONG" and "-SHORT", once a "-" is typed;
// and behind a word that names an option (any number of hyphens, its long
// or short name, "="), that word followed by each boolean word. With
// nothing typed and no plain word to offer, the hyphen words are the
// candidates. A candidate is offered when it begins with `current`, byte
// for byte, and the grammar ends the whole line in any outcome but a
// failure: exactly where the program would exit 0. Each word is offered
// once. `record` is the root record the grammar fills while it judges.
//
// Each word goes onto `out` on a line of its own, less `kept`, a part of
// `current` that the shell keeps in front of what it replaces (a word that
// does not begin with it is left out). False when the heap has no room to
// build a candidate in; nothing is offered then.
bool offerWords(const cli::commandNode& root, cli::commandRecord& record,
                std::span<const char*> tokens, std::string_view current, std::string_view kept,
                cli::fdWriter& out);

}  // namespace p2f::completion
