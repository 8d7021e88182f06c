#pragma once

#include <string_view>

#include "cli/command_node.hpp"
#include "cli/command_record.hpp"
#include "cli/fd_writer.hpp"

namespace p2f::completion {

// Answers one completion request, as a shell's script hands it over: fields
// that each end in a NUL byte, the first naming the shell.
// - "bash", COMP_WORDBREAKS, the text readline completes ($2), and the line
//   up to the cursor as typed. The words are read from the line as bash
//   will pass them; what goes out is each word to offer less the part that
//   readline keeps before the text it replaces.
// - "zsh" or "fish", then the words after the command word, dequoted by the
//   shell, the last being the word at the cursor as typed so far. What goes
//   out is each word to offer whole.
// The words go onto `out`, one a line. Whatever path names the program, the
// words after it are judged. False, with nothing written, when the input is
// none of these or cannot be read (a line that is not one command's words
// up to the cursor), or when the heap has no room for it.
bool answerRequest(std::string_view input, const cli::commandNode& root, cli::commandRecord& record,
                   cli::fdWriter& out);

}  // namespace p2f::completion
