#include "cli/grammar.hpp"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <optional>

namespace p2f::cli {
namespace {

// Compares a NUL-terminated token with a name, byte for byte.
bool tokenEquals(const char* token, std::string_view text) {
  for (const char byte : text) {
    if (*token != byte) {
      return false;
    }
    ++token;
  }
  return *token == '\0';
}

std::string_view tokenView(const char* token) {
  std::size_t length = 0;
  while (token[length] != '\0') {
    ++length;
  }
  return {token, length};
}

// Whether `text` holds the bytes of `word`, a literal of the same length.
template <std::size_t size>
bool sameBytes(std::string_view text, const char (&word)[size]) {
  return std::equal(word, word + size - 1, text.begin());
}

// What a token is by its leading bytes. "--" alone ends options. Leading
// hyphens and something else make an option token: however many hyphens
// lead, its name runs from behind them to the first "=" or the end, and its
// value is everything after that "=". Anything else ("", "-", "---", a word)
// is plain.
struct tokenShape {
  enum class kind : std::uint8_t { plain, endOfOptions, option };
  kind what;
  std::size_t hyphens = 0;
  std::string_view name;
  // Behind the "="; null when the token has none.
  const char* value = nullptr;
};

tokenShape shapeOf(const char* token) {
  if (token[0] != '-') {
    return {.what = tokenShape::kind::plain, .hyphens = 0, .name = {}, .value = nullptr};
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
  // The byte behind the hyphens is no NUL: the name is at least that byte
  // long, unless it is the "=".
  const char* nameEnd = *name == '=' ? name : name + 1;
  while (*nameEnd != '\0' && *nameEnd != '=') {
    ++nameEnd;
  }
  return {.what = tokenShape::kind::option,
          .hyphens = static_cast<std::size_t>(name - token),
          .name = {name, static_cast<std::size_t>(nameEnd - name)},
          .value = *nameEnd == '=' ? nameEnd + 1 : nullptr};
}

// Which built-in request an option token is: "-h" and "--help" ask for help,
// "--version" for the version line; anything else is none (parsed).
outcomeKind builtinRequest(const tokenShape& shape) {
  if (shape.value != nullptr) {
    return outcomeKind::parsed;
  }
  if (shape.hyphens == 1 && shape.name.size() == 1 && shape.name[0] == 'h') {
    return outcomeKind::helpRequested;
  }
  if (shape.hyphens == 2 && shape.name.size() == 4 && sameBytes(shape.name, "help")) {
    return outcomeKind::helpRequested;
  }
  if (shape.hyphens == 2 && shape.name.size() == 7 && sameBytes(shape.name, "version")) {
    return outcomeKind::versionRequested;
  }
  return outcomeKind::parsed;
}

// The options that the command line may name so far: those of the root
// command, followed by those of each subcommand in the order of selection,
// each with its target field in the record that the selection created.
//
// Names of one byte (every short name, and any such long name) are found
// through a table indexed by that byte, which holds the first option in list
// order with the name; longer names can only be long names and are compared
// one option after another.
class searchableOptions {
 public:
  searchableOptions() {
    for (std::uint8_t& slot : oneByteNames_) {
      slot = noOption;
    }
  }

  void append(std::span<const optionDef> options, commandRecord& record) {
    // The schema, not the command line, decides how many options there are;
    // one that declares more than fit is a fault of the program, and it
    // stops here rather than write past the table.
    if (options.size() > maxSearchableOptions - count_) {
      std::abort();
    }
    for (const optionDef& option : options) {
      assert(option.target != nullptr && "a declared option has a target field");
      // An earlier option keeps a one-byte name that a later one repeats.
      for (const std::string_view name : {option.longName, option.shortName}) {
        if (name.size() == 1 && oneByteNames_[static_cast<unsigned char>(name[0])] == noOption) {
          oneByteNames_[static_cast<unsigned char>(name[0])] = static_cast<std::uint8_t>(count_);
        }
      }
      entries_[count_++] = {.option = &option, .field = &option.target(record)};
    }
  }

  // The target field of the first option, in list order, whose long or
  // short name is exactly `name`; null when none is. No option has an empty
  // name, so the empty name names nothing.
  [[nodiscard]] bool* find(std::string_view name) const {
    if (name.size() == 1) {
      const std::uint8_t slot = oneByteNames_[static_cast<unsigned char>(name[0])];
      return slot == noOption ? nullptr : entries_[slot].field;
    }
    for (std::size_t at = 0; at < count_; ++at) {
      if (entries_[at].option->longName == name) {
        return entries_[at].field;
      }
    }
    return nullptr;
  }

 private:
  struct entry {
    const optionDef* option;
    bool* field;
  };
  // Only the first count_ entries are ever read.
  entry entries_[maxSearchableOptions];
  std::size_t count_ = 0;
  static constexpr std::uint8_t noOption = 0xFF;
  static_assert(maxSearchableOptions < noOption);
  // For each byte, the index of the first option whose name is that byte
  // alone, or noOption.
  std::uint8_t oneByteNames_[256];
};

const commandNode* lookupSubcommand(const commandNode& command, const char* token) {
  for (const commandNode* subcommand : command.subcommands) {
    if (tokenEquals(token, subcommand->name)) {
      return subcommand;
    }
  }
  return nullptr;
}

// A failure ends the reading of options: it is kept out of the token loop's
// way.
[[gnu::cold]] parseOutcome failure(failureKind kind, const char* token, const commandNode* current,
                                   std::string_view value = {}) {
  return {.kind = outcomeKind::failed,
          .message = {.kind = kind, .token = tokenView(token), .failure = {value}},
          .lastSelected = current};
}

parseOutcome request(outcomeKind kind, const commandNode* current) {
  return {.kind = kind, .message = {}, .lastSelected = current};
}

// The longest boolean word has five bytes.
constexpr std::size_t longestBooleanWord = 5;

// A value behind an option's "=", not empty. It is measured only as far as
// a boolean word can reach: a longer value is no boolean, and is measured in
// full only because its message names it.
std::string_view valueView(const char* value) {
  std::size_t length = 1;
  while (length <= longestBooleanWord && value[length] != '\0') {
    ++length;
  }
  return length <= longestBooleanWord ? std::string_view(value, length) : tokenView(value);
}

// What one value of one byte reads as.
constexpr auto oneByteWords = [] {
  struct table {
    booleanWord reading[256];
  } words{};
  for (const char byte : {'0', 'f', 'F'}) {
    words.reading[static_cast<unsigned char>(byte)] = booleanWord::falseWord;
  }
  for (const char byte : {'1', 't', 'T'}) {
    words.reading[static_cast<unsigned char>(byte)] = booleanWord::trueWord;
  }
  return words;
}();

// What booleanFromWord reads; here, so that the token pass takes it in.
booleanWord readBoolean(std::string_view value) {
  // By length first, so that most values are settled by one comparison.
  switch (value.size()) {
    case 1:
      return oneByteWords.reading[static_cast<unsigned char>(value[0])];
    case 4:
      if (sameBytes(value, "true") || sameBytes(value, "TRUE") || sameBytes(value, "True")) {
        return booleanWord::trueWord;
      }
      break;
    case 5:
      if (sameBytes(value, "false") || sameBytes(value, "FALSE") || sameBytes(value, "False")) {
        return booleanWord::falseWord;
      }
      break;
    default:
      break;
  }
  return booleanWord::notABoolean;
}

}  // namespace

booleanWord booleanFromWord(std::string_view value) {
  return readBoolean(value);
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
    const outcomeKind builtin = optionToken ? builtinRequest(shape) : outcomeKind::parsed;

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
      return request(builtin, current);
    }
    if (builtin == outcomeKind::versionRequested) {
      stop = request(builtin, current);
      continue;
    }
    bool* field = searchable.find(shape.name);
    if (field == nullptr) {
      stop = failure(failureKind::unknownArgument, token, current);
      continue;
    }
    // Every option is boolean. Named without a value, or with an empty one,
    // it is set.
    bool value = true;
    if (shape.value != nullptr && *shape.value != '\0') {
      const std::string_view word = valueView(shape.value);
      const booleanWord reading = readBoolean(word);
      if (reading == booleanWord::notABoolean) {
        stop = failure(failureKind::errorProcessing, token, current, word);
        continue;
      }
      value = reading == booleanWord::trueWord;
    }
    *field = value;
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
