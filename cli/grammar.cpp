#include "cli/grammar.hpp"

#include <cassert>
#include <optional>

#include "cli/grammar_words.hpp"

namespace p2f::cli {
namespace {

// What a token is by its leading bytes. "--" alone ends options. Leading
// hyphens and something else make an option token: however many hyphens
// lead, its name runs from behind them to the first "=" or the end, and its
// value is everything after that "=". Anything else ("", "-", "---", a word)
// is plain.
struct tokenShape {
  enum class kind : std::uint8_t { plain, endOfOptions, option };
  kind what = kind::plain;
  std::size_t hyphens = 0;
  std::string_view name;
  // Behind the "="; null when the token has none.
  const char* value = nullptr;
};

tokenShape shapeOf(const char* token) {
  if (token[0] != '-') {
    return {};
  }
  const char* name = token + 1;
  while (*name == '-') {
    ++name;
  }
  if (*name == '\0') {
    return {.what = name == token + 2 ? tokenShape::kind::endOfOptions : tokenShape::kind::plain,
            .hyphens = 0,
            .name = {},
            .value = nullptr};
  }
  const char* nameEnd = name;
  while (*nameEnd != '\0' && *nameEnd != '=') {
    ++nameEnd;
  }
  return {.what = tokenShape::kind::option,
          .hyphens = static_cast<std::size_t>(name - token),
          .name = {name, static_cast<std::size_t>(nameEnd - name)},
          .value = *nameEnd == '=' ? nameEnd + 1 : nullptr};
}

// Which built-in request an option token is: "-h" and "--help" ask for help,
// "--version" for the version line. Any other token, one with a value among
// them, is none.
std::optional<outcomeKind> builtinRequest(const tokenShape& shape) {
  if (shape.value != nullptr) {
    return std::nullopt;
  }
  const std::uint64_t name = packedWord(shape.name);
  for (const builtinToken& builtin : builtinTokens) {
    if (shape.hyphens == builtin.hyphens && name == builtin.name.bits) {
      return builtin.request;
    }
  }
  return std::nullopt;
}

// The options that the command line may name so far: those of the root
// command, followed by those of each subcommand in the order of selection,
// each with its target field in the record that the selection created.
class searchableOptions {
 public:
  struct entry {
    const optionDef* option;
    bool* field;
  };

  // The schema decides how many options there are, and it is checked
  // against maxSearchableOptions where it is built.
  void append(std::span<const optionDef> options, commandRecord& record) {
    assert(options.size() <= maxSearchableOptions - count_ && "the schema fits the grammar");
    for (const optionDef& option : options) {
      assert(option.target != nullptr && "a declared option has a target field");
      entries_[count_++] = {.option = &option, .field = &option.target(record)};
    }
  }

  // The first option, in list order, whose long or short name is exactly
  // `name`; null when none is. An option without a short name has an empty
  // one, which no token names.
  [[nodiscard]] const entry* find(std::string_view name) const {
    if (name.empty()) {
      return nullptr;
    }
    for (std::size_t at = 0; at < count_; ++at) {
      const optionDef& option = *entries_[at].option;
      if (option.longName == name || option.shortName == name) {
        return &entries_[at];
      }
    }
    return nullptr;
  }

 private:
  // Only the first count_ entries are ever read.
  entry entries_[maxSearchableOptions];
  std::size_t count_ = 0;
};

const commandNode* lookupSubcommand(const commandNode& command, std::string_view token) {
  for (const commandNode* subcommand : command.subcommands) {
    if (subcommand->name == token) {
      return subcommand;
    }
  }
  return nullptr;
}

parseOutcome failure(failureKind kind, std::string_view token, const commandNode* current,
                     std::string_view value = {}) {
  return {.kind = outcomeKind::failed,
          .message = {.kind = kind, .token = token, .failure = {value}},
          .lastSelected = current};
}

parseOutcome request(outcomeKind kind, const commandNode* current) {
  return {.kind = kind, .message = {}, .lastSelected = current};
}

}  // namespace

booleanWord booleanFromWord(std::string_view value) {
  const std::uint64_t bits = packedWord(value);
  for (const grammarWord& word : trueWords) {
    if (bits == word.bits) {
      return booleanWord::trueWord;
    }
  }
  for (const grammarWord& word : falseWords) {
    if (bits == word.bits) {
      return booleanWord::falseWord;
    }
  }
  return booleanWord::notABoolean;
}

parseOutcome parseCommandLine(const commandNode& root, commandRecord& rootRecord,
                              tokenList tokens) {
  // The pass's whole state.
  const commandNode* current = &root;
  commandRecord* currentRecord = &rootRecord;
  searchableOptions searchable;
  searchable.append(root.options, rootRecord);
  bool optionsEnded = false;
  // Of the surplus tokens only the first is kept: it is all that the
  // message names.
  const char* firstSurplus = nullptr;
  // The version request or failure that stopped the pass short, if any.
  // Only a help token before the first "--" can change it then, so it is
  // only ever set while options are open.
  std::optional<parseOutcome> stop;

  // The checks come in a fixed order: "--" before any other reading; then,
  // once stopped, only the help token; then a plain token (any token once
  // options have ended); then an option token: a built-in request first,
  // then an option of a selected command.
  for (const char* token : tokens) {
    const tokenShape shape = shapeOf(token);
    if (shape.what == tokenShape::kind::endOfOptions) {
      if (stop) {
        return *stop;
      }
      optionsEnded = true;
      continue;
    }
    const bool optionToken = shape.what == tokenShape::kind::option && !optionsEnded;
    const std::optional<outcomeKind> builtin = optionToken ? builtinRequest(shape) : std::nullopt;

    if (stop) {
      if (builtin == outcomeKind::helpRequested) {
        stop->kind = outcomeKind::helpRequested;
        return *stop;
      }
      continue;
    }

    if (!optionToken) {
      if (current->subcommands.empty()) {
        if (firstSurplus == nullptr) {
          firstSurplus = token;
        }
        continue;
      }
      const commandNode* selected = lookupSubcommand(*current, token);
      if (selected == nullptr) {
        // Past the first "--" no help token can turn the failure around.
        stop = failure(failureKind::invalidSubcommand, token, current);
        if (optionsEnded) {
          return *stop;
        }
        continue;
      }
      assert(selected->slot != nullptr && "a subcommand has a slot in its parent's record");
      currentRecord = &selected->slot(*currentRecord);
      searchable.append(selected->options, *currentRecord);
      current = selected;
      continue;
    }

    if (builtin == outcomeKind::helpRequested) {
      return request(outcomeKind::helpRequested, current);
    }
    if (builtin == outcomeKind::versionRequested) {
      stop = request(outcomeKind::versionRequested, current);
      continue;
    }
    const searchableOptions::entry* named = searchable.find(shape.name);
    if (named == nullptr) {
      stop = failure(failureKind::unknownArgument, token, current);
      continue;
    }
    // A boolean option takes no value token: named alone, or with an empty
    // value behind "=", it is set; any other value must be a boolean word.
    // The schema declares no other kind of option.
    assert(named->option->isBoolean && "the grammar reads boolean options only");
    bool value = true;
    if (shape.value != nullptr && *shape.value != '\0') {
      const std::string_view word(shape.value);
      const booleanWord reading = booleanFromWord(word);
      if (reading == booleanWord::notABoolean) {
        stop = failure(failureKind::errorProcessing, token, current, word);
        continue;
      }
      value = reading == booleanWord::trueWord;
    }
    *named->field = value;
  }

  if (stop) {
    return *stop;
  }
  if (firstSurplus != nullptr) {
    return failure(failureKind::tooManyPositionalArguments, firstSurplus, current);
  }
  return request(outcomeKind::parsed, current);
}

}  // namespace p2f::cli
