#include "completion/request.hpp"

#include <cassert>
#include <cctype>
#include <cstring>
#include <optional>

#include "completion/bash_words.hpp"
#include "completion/candidates.hpp"
#include "completion/heap_bytes.hpp"
#include "completion/readline_word.hpp"
#include "completion/slice.hpp"

namespace p2f::completion {
namespace {

// The fields of the input, each ending in a NUL byte; none when the input
// does not end in one.
class fieldReader {
 public:
  explicit fieldReader(std::string_view input) : rest_(input) {}
  [[nodiscard]] bool atEnd() const { return rest_.empty(); }
  std::optional<std::string_view> next() {
    const std::size_t end = rest_.find('\0');
    if (end == std::string_view::npos) {
      return std::nullopt;
    }
    const std::string_view field = slice(rest_, 0, end);
    rest_.remove_prefix(end + 1);
    return field;
  }

 private:
  std::string_view rest_;
};

// Judges the words of `words` (count NUL-terminated words one after
// another, the last the word at the cursor) from `first` on.
bool answerWords(const char* words, std::size_t count, std::size_t first,
                 const cli::commandNode& root, cli::commandRecord& record, std::string_view kept,
                 cli::fdWriter& out) {
  // The words from `first` and a slot for the candidate, which takes the
  // place of the word at the cursor.
  heapArray<const char*> tokens(count - first);
  if (tokens.empty()) {
    return false;
  }
  const char* word = words;
  for (std::size_t at = 0; at < count; ++at) {
    if (at >= first) {
      tokens[at - first] = word;
    }
    word += std::strlen(word) + 1;
  }
  const std::string_view current(tokens[count - first - 1]);
  return offerWords(root, record, {tokens.data(), tokens.size()}, current, kept, out);
}

// Whether a word assigns a variable: a name (a letter or "_", then letters,
// digits and "_"), then "=".
bool isAssignment(std::string_view word) {
  std::size_t at = 0;
  for (; at < word.size(); ++at) {
    const auto byte = static_cast<unsigned char>(word[at]);
    if (byte != '_' && std::isalpha(byte) == 0 && (at == 0 || std::isdigit(byte) == 0)) {
      break;
    }
  }
  return at > 0 && at < word.size() && word[at] == '=';
}

bool answerBash(std::string_view wordBreaks, std::string_view typed, std::string_view line,
                const cli::commandNode& root, cli::commandRecord& record, cli::fdWriter& out) {
  heapArray<char> words(line.size() + 1);
  if (words.empty()) {
    return false;
  }
  const std::optional<bashWords> read = readBashWords(line, words.data());
  if (!read) {
    return false;
  }
  // Assignments before the command word are no arguments of it, and the
  // command word itself is not judged: the words behind it are.
  std::size_t first = 0;
  const char* word = words.data();
  while (first + 1 < read->count && isAssignment(word)) {
    word += std::strlen(word) + 1;
    ++first;
  }
  ++first;
  if (first >= read->count) {
    return true;
  }
  // What readline keeps of the word at the cursor, dequoted: each word
  // offered must begin with it, and what follows it replaces readline's
  // text.
  const std::size_t start = readlineReplaceStart(line, wordBreaks, typed);
  if (start < read->lastStart) {
    return true;
  }
  heapArray<char> kept(start - read->lastStart + 1);
  if (kept.empty()) {
    return false;
  }
  const std::optional<bashWords> keptWords =
      readBashWords(slice(line, read->lastStart, start - read->lastStart), kept.data());
  if (!keptWords) {
    return true;
  }
  assert(keptWords->count == 1 && "a part of the word at the end holds no blank of its own");
  return answerWords(words.data(), read->count, first, root, record, kept.data(), out);
}

}  // namespace

bool answerRequest(std::string_view input, const cli::commandNode& root, cli::commandRecord& record,
                   cli::fdWriter& out) {
  fieldReader fields(input);
  const std::optional<std::string_view> shell = fields.next();
  if (!shell) {
    return false;
  }
  if (*shell == "bash") {
    const std::optional<std::string_view> wordBreaks = fields.next();
    const std::optional<std::string_view> typed = fields.next();
    const std::optional<std::string_view> line = fields.next();
    if (!line || !fields.atEnd()) {
      return false;
    }
    return answerBash(*wordBreaks, *typed, *line, root, record, out);
  }
  if (*shell != "zsh" && *shell != "fish") {
    return false;
  }
  // The words are the input's own bytes behind the shell's name, each
  // already followed by its NUL.
  const std::string_view words = slice(input, shell->size() + 1);
  if (words.empty() || !words.ends_with('\0')) {
    return false;
  }
  std::size_t count = 0;
  for (const char byte : words) {
    count += byte == '\0' ? 1 : 0;
  }
  return answerWords(words.data(), count, 0, root, record, {}, out);
}

}  // namespace p2f::completion
