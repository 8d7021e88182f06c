#include "completion/readline_word.hpp"

#include "completion/slice.hpp"

namespace p2f::completion {

std::size_t readlineReplaceStart(std::string_view line, std::string_view wordBreaks,
                                 std::string_view typed) {
  // readline's own reading of quotes, which knows "'", '"' and backslashes
  // only: behind a backslash outside single quotes a byte is protected, and
  // so is everything from an opening quote to its closing one.
  char quote = '\0';
  std::size_t quoteEnd = 0;
  // The last word-breaking byte that nothing protects, and whether one was
  // found at all.
  std::size_t breakAt = 0;
  bool broken = false;
  for (std::size_t at = 0; at < line.size(); ++at) {
    const char byte = line[at];
    if (quote == '\0' && byte == '\\') {
      ++at;
      continue;
    }
    if (quote != '\0') {
      if (byte == '\\' && quote == '"') {
        ++at;
      } else if (byte == quote) {
        quote = '\0';
      }
      continue;
    }
    if (byte == '\'' || byte == '"') {
      quote = byte;
      quoteEnd = at + 1;
      continue;
    }
    if (wordBreaks.find(byte) != std::string_view::npos) {
      breakAt = at;
      broken = true;
    }
  }
  std::size_t start = 0;
  if (quote != '\0') {
    start = quoteEnd;
  } else if (broken) {
    // "$" and "@" begin the text themselves: readline keeps them in it.
    start = line[breakAt] == '$' || line[breakAt] == '@' ? breakAt : breakAt + 1;
  }
  if (typed.size() <= line.size() && slice(line, line.size() - typed.size()) == typed &&
      line.size() - typed.size() > start) {
    start = line.size() - typed.size();
  }
  return start;
}

}  // namespace p2f::completion
