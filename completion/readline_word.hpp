#pragma once

#include <cstddef>
#include <string_view>

namespace p2f::completion {

// Where, in the line up to the cursor, the text begins that readline
// replaces with what a completion offers: behind an open quote; else behind
// the last word-breaking byte (those of COMP_WORDBREAKS) that no quote or
// backslash protects, where "=" and ":" may cut a word in two; else the
// start of the word. bash passes that text to the completion as $2; a
// caller such as bash-completion's _command_offset passes a word of its own
// splitting instead, which may begin before it ("=" where the text is
// empty). So $2 (`typed`) only bounds it: the text begins no earlier than
// where the line's end matches $2, and no earlier than readline's own rule
// says.
std::size_t readlineReplaceStart(std::string_view line, std::string_view wordBreaks,
                                 std::string_view typed);

}  // namespace p2f::completion
