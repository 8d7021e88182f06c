#include "completion/bash_words.hpp"

#include <cassert>
#include <cstdint>

namespace p2f::completion {
namespace {

constexpr std::size_t open = static_cast<std::size_t>(-1);

// How deep substitutions and quotes may nest before the line is taken for
// one that is still open (nothing is offered then). Each level is a frame
// of the reader's stack; no line that a user types comes near it, and a
// caller's line of any depth ends no process.
constexpr std::size_t maxNesting = 1000;

bool isBlank(char byte) {
  return byte == ' ' || byte == '\t' || byte == '\n';
}

int hexValue(char byte) {
  if (byte >= '0' && byte <= '9') {
    return byte - '0';
  }
  if (byte >= 'a' && byte <= 'f') {
    return byte - 'a' + 10;
  }
  if (byte >= 'A' && byte <= 'F') {
    return byte - 'A' + 10;
  }
  return -1;
}

// From just behind the opener of a substitution ("$(", "${", "`", "<(", a
// parenthesis inside one) or of a double-quoted stretch to just behind its
// closer, over the quotes and the substitutions nested in it; open when the
// line ends first. A backquoted command ends at the next backquote that no
// backslash escapes; in double quotes only backslashes and substitutions
// are read.
std::size_t skipNested(std::string_view line, std::size_t at, char closer, std::size_t depth = 0) {
  if (depth == maxNesting) {
    return open;
  }
  while (at < line.size()) {
    const char byte = line[at];
    if (byte == closer) {
      return at + 1;
    }
    if (byte == '\\') {
      at += 2;
      continue;
    }
    if (closer == '`') {
      ++at;
      continue;
    }
    if (byte == '`') {
      at = skipNested(line, at + 1, '`', depth + 1);
    } else if (byte == '$' && at + 1 < line.size() &&
               (line[at + 1] == '(' || line[at + 1] == '{')) {
      at = skipNested(line, at + 2, line[at + 1] == '(' ? ')' : '}', depth + 1);
    } else if (closer == '"') {
      ++at;
    } else if (byte == '\'') {
      const std::size_t end = line.find('\'', at + 1);
      at = end == std::string_view::npos ? open : end + 1;
    } else if (byte == '"') {
      at = skipNested(line, at + 1, '"', depth + 1);
    } else if (byte == '(' && closer == ')') {
      at = skipNested(line, at + 1, ')', depth + 1);
    } else {
      ++at;
    }
    if (at == open) {
      return open;
    }
  }
  return open;
}

// Writes one code point as UTF-8, as bash does for \u and \U.
char* putUtf8(char* out, std::uint32_t point) {
  if (point < 0x80) {
    *out++ = static_cast<char>(point);
  } else if (point < 0x800) {
    *out++ = static_cast<char>(0xC0 | (point >> 6));
    *out++ = static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (point >> 12));
    *out++ = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (point & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (point >> 18));
    *out++ = static_cast<char>(0x80 | ((point >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (point & 0x3F));
  }
  return out;
}

// The reading of one line: where it stands, and where the words go.
class reader {
 public:
  reader(std::string_view line, char* out) : line_(line), out_(out) {}

  std::optional<bashWords> read() {
    bashWords words;
    bool inWord = false;
    while (at_ < line_.size()) {
      const char byte = line_[at_];
      if (isBlank(byte)) {
        if (inWord) {
          endWord(words);
          inWord = false;
        }
        ++at_;
        continue;
      }
      if (byte == '\\' && at_ + 1 < line_.size() && line_[at_ + 1] == '\n') {
        // A line continuation joins what stands on either side.
        at_ += 2;
        continue;
      }
      if (!inWord) {
        if (byte == '#') {
          return std::nullopt;
        }
        inWord = true;
        words.lastStart = at_;
      }
      if (!readPiece()) {
        return std::nullopt;
      }
    }
    if (!inWord) {
      words.lastStart = line_.size();
    }
    endWord(words);
    return words;
  }

 private:
  void endWord(bashWords& words) {
    *out_++ = '\0';
    ++words.count;
  }

  void copyRaw(std::size_t from, std::size_t to) {
    for (std::size_t at = from; at < to; ++at) {
      *out_++ = line_[at];
    }
  }

  // Copies a substitution whose body begins at body, opener and all, as
  // typed; false when it is still open at the end.
  bool copyNested(std::size_t body, char closer) {
    const std::size_t end = skipNested(line_, body, closer);
    if (end == open) {
      return false;
    }
    copyRaw(at_, end);
    at_ = end;
    return true;
  }

  [[nodiscard]] char next(std::size_t ahead = 1) const {
    return at_ + ahead < line_.size() ? line_[at_ + ahead] : '\0';
  }

  // Reads what begins at at_ outside quotes, inside a word: one byte, a
  // backslash and what it escapes, a quoted stretch, or a substitution.
  bool readPiece() {
    const char byte = line_[at_];
    switch (byte) {
      case '\\':
        // A backslash at the end escapes nothing yet: it is dropped.
        if (at_ + 1 < line_.size()) {
          *out_++ = line_[at_ + 1];
        }
        at_ += 2;
        return true;
      case '\'':
        return readSingleQuoted();
      case '"':
        ++at_;
        return readDoubleQuoted();
      case '`':
        return copyNested(at_ + 1, '`');
      case '$':
        return readDollar();
      case '<':
      case '>':
        if (next() == '(') {
          return copyNested(at_ + 2, ')');
        }
        return false;
      case ';':
      case '&':
      case '|':
      case '(':
      case ')':
        return false;
      default:
        *out_++ = byte;
        ++at_;
        return true;
    }
  }

  bool readSingleQuoted() {
    const std::size_t end = line_.find('\'', at_ + 1);
    const std::size_t stop = end == std::string_view::npos ? line_.size() : end;
    copyRaw(at_ + 1, stop);
    at_ = end == std::string_view::npos ? line_.size() : end + 1;
    return true;
  }

  // From just behind the opening quote.
  bool readDoubleQuoted() {
    while (at_ < line_.size()) {
      const char byte = line_[at_];
      if (byte == '"') {
        ++at_;
        return true;
      }
      if (byte == '\\') {
        const char escaped = next();
        if (escaped == '$' || escaped == '`' || escaped == '"' || escaped == '\\') {
          *out_++ = escaped;
        } else if (escaped != '\n' && at_ + 1 < line_.size()) {
          *out_++ = '\\';
          *out_++ = escaped;
        }
        at_ += 2;
        continue;
      }
      if (byte == '`') {
        if (!copyNested(at_ + 1, '`')) {
          return false;
        }
        continue;
      }
      if (byte == '$' && (next() == '(' || next() == '{')) {
        if (!copyNested(at_ + 2, next() == '(' ? ')' : '}')) {
          return false;
        }
        continue;
      }
      *out_++ = byte;
      ++at_;
    }
    return true;
  }

  bool readDollar() {
    switch (next()) {
      case '(':
        return copyNested(at_ + 2, ')');
      case '{':
        return copyNested(at_ + 2, '}');
      case '\'':
        at_ += 2;
        readAnsiQuoted();
        return true;
      case '"':
        at_ += 2;
        return readDoubleQuoted();
      default:
        *out_++ = '$';
        ++at_;
        return true;
    }
  }

  // Reads up to `most` digits of the base; how many it read is in `count`.
  std::uint32_t digits(std::size_t most, int base, std::size_t& count) {
    std::uint32_t value = 0;
    count = 0;
    while (count < most && at_ < line_.size()) {
      const int digit = hexValue(line_[at_]);
      if (digit < 0 || digit >= base) {
        break;
      }
      value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
      ++at_;
      ++count;
    }
    return value;
  }

  // From just behind "$'" to just behind the closing quote, or to the end.
  // A NUL that an escape makes ends the string there, as in bash: the rest
  // up to the closing quote is read and dropped.
  void readAnsiQuoted() {
    bool ended = false;
    while (at_ < line_.size() && line_[at_] != '\'') {
      char* const before = out_;
      readAnsiPiece();
      if (ended) {
        out_ = before;
      } else if (out_ != before &&
                 std::string_view(before, static_cast<std::size_t>(out_ - before)).find('\0') !=
                     std::string_view::npos) {
        out_ = before;
        ended = true;
      }
    }
    if (at_ < line_.size()) {
      ++at_;
    }
  }

  void readAnsiPiece() {
    const char byte = line_[at_++];
    if (byte != '\\') {
      *out_++ = byte;
      return;
    }
    if (at_ == line_.size()) {
      return;
    }
    const char escape = line_[at_++];
    std::size_t count = 0;
    switch (escape) {
      case 'a':
        *out_++ = '\a';
        return;
      case 'b':
        *out_++ = '\b';
        return;
      case 'e':
      case 'E':
        *out_++ = '\x1b';
        return;
      case 'f':
        *out_++ = '\f';
        return;
      case 'n':
        *out_++ = '\n';
        return;
      case 'r':
        *out_++ = '\r';
        return;
      case 't':
        *out_++ = '\t';
        return;
      case 'v':
        *out_++ = '\v';
        return;
      case '\\':
      case '\'':
      case '"':
      case '?':
        *out_++ = escape;
        return;
      case 'x': {
        const std::uint32_t value = digits(2, 16, count);
        if (count == 0) {
          *out_++ = '\\';
          *out_++ = 'x';
        } else {
          *out_++ = static_cast<char>(value);
        }
        return;
      }
      case 'u':
      case 'U': {
        const std::uint32_t value = digits(escape == 'u' ? 4 : 8, 16, count);
        if (count == 0) {
          *out_++ = '\\';
          *out_++ = escape;
        } else {
          out_ = putUtf8(out_, value);
        }
        return;
      }
      case 'c':
        if (at_ == line_.size()) {
          *out_++ = '\\';
          *out_++ = 'c';
          return;
        }
        {
          const char control = line_[at_++];
          *out_++ = control == '?' ? '\x7f' : static_cast<char>(control & 0x1f);
        }
        return;
      default:
        if (escape >= '0' && escape <= '7') {
          --at_;
          *out_++ = static_cast<char>(digits(3, 8, count));
          return;
        }
        *out_++ = '\\';
        *out_++ = escape;
        return;
    }
  }

  std::string_view line_;
  char* out_;
  std::size_t at_ = 0;
};

}  // namespace

std::optional<bashWords> readBashWords(std::string_view line, char* out) {
  return reader(line, out).read();
}

}  // namespace p2f::completion
