#include "completion/candidates.hpp"

#include <algorithm>
#include <cassert>

#include "cli/grammar.hpp"
#include "cli/grammar_words.hpp"
#include "completion/heap_bytes.hpp"
#include "completion/slice.hpp"

namespace p2f::completion {
namespace {

template <class Visit>
void forEachCommand(const cli::commandNode& command, Visit& visit) {
  visit(command);
  for (const cli::commandNode* subcommand : command.subcommands) {
    forEachCommand(*subcommand, visit);
  }
}

// A word to offer as hyphens followed by a name: a built-in request or an
// option's long or short name.
struct hyphenWord {
  std::size_t hyphens;
  std::string_view name;
};

template <class Visit>
void forEachHyphenWord(const cli::commandNode& root, Visit visit) {
  for (const cli::builtinToken& builtin : cli::builtinTokens) {
    visit(hyphenWord{.hyphens = builtin.hyphens, .name = builtin.name.view()});
  }
  auto options = [&](const cli::commandNode& command) {
    for (const cli::optionDef& option : command.options) {
      visit(hyphenWord{.hyphens = 2, .name = option.longName});
      if (!option.shortName.empty()) {
        visit(hyphenWord{.hyphens = 1, .name = option.shortName});
      }
    }
  };
  forEachCommand(root, options);
}

// Whether some option of the schema is named `name`, long or short.
bool namesOption(const cli::commandNode& root, std::string_view name) {
  bool named = false;
  auto options = [&](const cli::commandNode& command) {
    for (const cli::optionDef& option : command.options) {
      // An empty short name names nothing: `name` is never empty.
      named = named || option.longName == name || option.shortName == name;
    }
  };
  forEachCommand(root, options);
  return named;
}

// The longest name or boolean word: a candidate is at most that and
// `current` long, with a hyphen or two in front.
std::size_t longestWord(const cli::commandNode& root) {
  std::size_t longest = 0;
  for (const cli::grammarWord& word : cli::trueWords) {
    longest = std::max<std::size_t>(longest, word.size);
  }
  for (const cli::grammarWord& word : cli::falseWords) {
    longest = std::max<std::size_t>(longest, word.size);
  }
  forEachHyphenWord(root, [&](hyphenWord word) { longest = std::max(longest, word.name.size()); });
  auto names = [&](const cli::commandNode& command) {
    longest = std::max(longest, command.name.size());
  };
  forEachCommand(root, names);
  return longest;
}

// Builds candidates in one buffer, judges them, and offers those the
// grammar takes.
class judge {
 public:
  judge(const cli::commandNode& root, cli::commandRecord& record, std::span<const char*> tokens,
        std::string_view current, std::string_view kept, cli::fdWriter& out)
      : root_(root),
        record_(record),
        tokens_(tokens),
        current_(current),
        kept_(kept),
        out_(out),
        buffer_(current.size() + longestWord(root) + 3) {}

  [[nodiscard]] bool ready() const { return !buffer_.empty(); }
  [[nodiscard]] std::size_t offered() const { return offered_; }

  // Judges `prefix` followed by `word`, if it begins with what is typed.
  void consider(std::string_view prefix, std::string_view word) {
    char* const at = buffer_.data();
    std::copy(word.begin(), word.end(), std::copy(prefix.begin(), prefix.end(), at));
    const std::size_t size = prefix.size() + word.size();
    at[size] = '\0';
    const std::string_view candidate(at, size);
    if (!candidate.starts_with(current_)) {
      return;
    }
    tokens_.back() = at;
    if (cli::parseCommandLine(root_, record_, tokens_).kind != cli::outcomeKind::failed) {
      if (candidate.starts_with(kept_)) {
        out_.put(slice(candidate, kept_.size()));
        out_.put('\n');
      }
      ++offered_;
    }
  }

  void hyphenWords() {
    std::size_t index = 0;
    forEachHyphenWord(root_, [&](hyphenWord word) {
      // Each word once: the option "help" has the built-in's names.
      std::size_t earlier = 0;
      bool seen = false;
      forEachHyphenWord(root_, [&](hyphenWord other) {
        seen =
            seen || (earlier++ < index && other.hyphens == word.hyphens && other.name == word.name);
      });
      ++index;
      if (!seen) {
        consider(std::string_view("--", word.hyphens), word.name);
      }
    });
  }

  void plainWords() {
    std::size_t index = 0;
    auto subcommands = [&](const cli::commandNode& command) {
      for (const cli::commandNode* subcommand : command.subcommands) {
        std::size_t earlier = 0;
        bool seen = false;
        auto others = [&](const cli::commandNode& other) {
          for (const cli::commandNode* name : other.subcommands) {
            seen = seen || (earlier++ < index && name->name == subcommand->name);
          }
        };
        forEachCommand(root_, others);
        ++index;
        if (!seen) {
          consider({}, subcommand->name);
        }
      }
    };
    forEachCommand(root_, subcommands);
  }

  void values(std::string_view prefix) {
    for (const cli::grammarWord& word : cli::trueWords) {
      consider(prefix, word.view());
    }
    for (const cli::grammarWord& word : cli::falseWords) {
      consider(prefix, word.view());
    }
  }

 private:
  const cli::commandNode& root_;
  cli::commandRecord& record_;
  std::span<const char*> tokens_;
  std::string_view current_;
  std::string_view kept_;
  cli::fdWriter& out_;
  heapArray<char> buffer_;
  std::size_t offered_ = 0;
};

// The part of `current` up to and with its first "=", where it names an
// option behind one or more hyphens; empty otherwise.
std::string_view optionWithValue(const cli::commandNode& root, std::string_view current) {
  const std::size_t name = current.find_first_not_of('-');
  const std::size_t equals = current.find('=');
  if (name == 0 || name == std::string_view::npos || equals == std::string_view::npos ||
      equals <= name || !namesOption(root, slice(current, name, equals - name))) {
    return {};
  }
  return slice(current, 0, equals + 1);
}

}  // namespace

bool offerWords(const cli::commandNode& root, cli::commandRecord& record,
                std::span<const char*> tokens, std::string_view current, std::string_view kept,
                cli::fdWriter& out) {
  assert(!tokens.empty() && "the judge has a slot for the candidate");
  judge words(root, record, tokens, current, kept, out);
  if (!words.ready()) {
    return false;
  }
  const std::string_view option = optionWithValue(root, current);
  if (!option.empty()) {
    words.values(option);
  } else if (current.starts_with('-')) {
    words.hyphenWords();
  } else {
    words.plainWords();
    if (current.empty() && words.offered() == 0) {
      words.hyphenWords();
    }
  }
  return true;
}

}  // namespace p2f::completion
