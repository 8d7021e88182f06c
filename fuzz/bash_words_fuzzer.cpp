// Reads the input as a bash line up to the cursor, as the completion engine
// does. Every word it reads, quoted again (in single quotes, with
// backslashes or as $'...' escapes, by turns) and joined by blanks, must
// read back as the same words; and the whole request the bash script would
// make of the line is answered without fault.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/records.hpp"
#include "app/schema.hpp"
#include "completion/bash_words.hpp"
#include "completion/readline_word.hpp"
#include "completion/request.hpp"
#include "fuzz/fuzz_check.hpp"
#include "tests/support/captured_stream.hpp"

namespace {

using p2f::fuzzing::require;

std::optional<std::vector<std::string>> wordsOf(std::string_view line) {
  std::string out(line.size() + 1, '\0');
  const std::optional<p2f::completion::bashWords> read =
      p2f::completion::readBashWords(line, out.data());
  if (!read) {
    return std::nullopt;
  }
  require(read->lastStart <= line.size());
  std::vector<std::string> words;
  std::size_t at = 0;
  for (std::size_t word = 0; word < read->count; ++word) {
    const std::size_t end = out.find('\0', at);
    require(end != std::string::npos);
    words.push_back(out.substr(at, end - at));
    at = end + 1;
  }
  require(at <= out.size());
  return words;
}

std::string quoted(const std::string& word, std::size_t style) {
  std::string text;
  switch (style % 3) {
    case 0:
      text = "'";
      for (const char byte : word) {
        text += byte == '\'' ? std::string("'\\''") : std::string(1, byte);
      }
      return text + "'";
    case 1:
      if (word.empty()) {
        return "\"\"";
      }
      for (const char byte : word) {
        // A line feed behind a backslash continues the line: it is quoted.
        text += byte == '\n' ? std::string("'\n'") : std::string("\\") + byte;
      }
      return text;
    default:
      text = "$'";
      for (const char byte : word) {
        static constexpr char digits[] = "0123456789abcdef";
        const auto value = static_cast<unsigned char>(byte);
        text += std::string("\\x") + digits[value >> 4] + digits[value & 15];
      }
      return text + "'";
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  const std::optional<std::vector<std::string>> words = wordsOf(line);
  if (words) {
    std::string again;
    for (std::size_t at = 0; at < words->size(); ++at) {
      again += (at == 0 ? "" : " ") + quoted((*words)[at], at + size);
    }
    require(wordsOf(again) == words);
  }
  const std::size_t start =
      p2f::completion::readlineReplaceStart(line, " \t\n\"'@><=;|&(:", line.substr(size / 2));
  require(start <= line.size());

  static const p2f::app::programSchema schema("p2f-cli");
  p2f::app::cmdRoot record;
  p2f::testing::capturedStream out;
  if (line.find('\0') == std::string::npos) {
    const std::string request =
        std::string("bash\0 \t\n=\0", 10) + line.substr(size / 2) + '\0' + line + '\0';
    p2f::completion::answerRequest(request, schema.root, record, out.writer());
  }
  p2f::completion::answerRequest(std::string("zsh\0", 4) + line + '\0', schema.root, record,
                                 out.writer());
  return 0;
}
