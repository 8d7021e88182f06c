#include "cli/grammar.hpp"

#include <cassert>
#include <cstdlib>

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

bool isEndOfOptions(const char* token) {
  return token[0] == '-' && token[1] == '-' && token[2] == '\0';
}

const char* skipHyphens(const char* token) {
  while (*token == '-') {
    ++token;
  }
  return token;
}

// Which built-in request an option token is: "-h" and "--help" ask for help,
// "--version" for the version line; anything else is none (parsed). `body`
// is the token behind its `hyphens` leading hyphens, and not empty.
outcomeKind builtinRequest(std::size_t hyphens, const char* body) {
  if (hyphens == 1 && tokenEquals(body, "h")) {
    return outcomeKind::helpRequested;
  }
  if (hyphens == 2 && tokenEquals(body, "help")) {
    return outcomeKind::helpRequested;
  }
  if (hyphens == 2 && tokenEquals(body, "version")) {
    return outcomeKind::versionRequested;
  }
  return outcomeKind::parsed;
}

// Where `name` ends when it stands at the front of `text` and is followed by
// "=" or the end of the token; null otherwise. The empty name names nothing.
const char* nameEndAt(const char* text, std::string_view name) {
  if (name.empty()) {
    return nullptr;
  }
  for (const char byte : name) {
    // A name holds no NUL, so the token's end is a mismatch too.
    if (*text != byte) {
      return nullptr;
    }
    ++text;
  }
  return *text == '\0' || *text == '=' ? text : nullptr;
}

// The options that the command line may name so far: those of the root
// command, followed by those of each subcommand in the order of selection,
// each with its target field in the record that the selection created.
class searchableOptions {
 public:
  void append(std::span<const optionDef> options, commandRecord& record) {
    // The schema, not the command line, decides how many options there are;
    // one that declares more than fit is a fault of the program, and it
    // stops here rather than write past the table.
    if (options.size() > maxSearchableOptions - count_) {
      std::abort();
    }
    for (const optionDef& option : options) {
      assert(option.target != nullptr && "a declared option has a target field");
      entries_[count_++] = {.option = &option, .field = &option.target(record)};
    }
  }

  struct match {
    const optionDef* option = nullptr;
    bool* field = nullptr;
    // Where the name ends in the token, at its "=" or its end.
    const char* nameEnd = nullptr;
  };

  // The first option, in list order, whose long or short name is exactly the
  // name at the front of `body`: its bytes up to the first "=" or the end.
  // None (a null option) when no name matches.
  [[nodiscard]] match find(const char* body) const {
    for (std::size_t at = 0; at < count_; ++at) {
      const entry& candidate = entries_[at];
      const char* end = nameEndAt(body, candidate.option->longName);
      if (end == nullptr) {
        end = nameEndAt(body, candidate.option->shortName);
      }
      if (end != nullptr) {
        return {.option = candidate.option, .field = candidate.field, .nameEnd = end};
      }
    }
    return {};
  }

 private:
  struct entry {
    const optionDef* option;
    bool* field;
  };
  // Only the first count_ entries are ever read.
  entry entries_[maxSearchableOptions];
  std::size_t count_ = 0;
};

const commandNode* lookupSubcommand(const commandNode& command, const char* token) {
  for (const commandNode* subcommand : command.subcommands) {
    if (tokenEquals(token, subcommand->name)) {
      return subcommand;
    }
  }
  return nullptr;
}

parseOutcome failure(failureKind kind, const char* token, const commandNode* current,
                     std::string_view value = {}) {
  return {.kind = outcomeKind::failed,
          .message = {.kind = kind, .token = tokenView(token), .failure = {value}},
          .lastSelected = current};
}

parseOutcome request(outcomeKind kind, const commandNode* current) {
  return {.kind = kind, .message = {}, .lastSelected = current};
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

}  // namespace

booleanWord booleanFromWord(std::string_view value) {
  // By length first, so that most values are settled by one comparison.
  switch (value.size()) {
    case 1:
      return oneByteWords.reading[static_cast<unsigned char>(value[0])];
    case 4:
      if (value == "true" || value == "TRUE" || value == "True") {
        return booleanWord::trueWord;
      }
      break;
    case 5:
      if (value == "false" || value == "FALSE" || value == "False") {
        return booleanWord::falseWord;
      }
      break;
    default:
      break;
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
  // The version request or failure that stopped the pass short, if any;
  // parsed while the pass goes on. Only a help token before the first "--"
  // can change it, so it is only ever set while options are open.
  parseOutcome stop = request(outcomeKind::parsed, nullptr);

  // The checks come in a fixed order: "--" before any other reading; then,
  // once stopped, only the help token; then a plain token (anything once
  // options have ended); then an option token.
  for (const char* token : tokens) {
    if (isEndOfOptions(token)) {
      if (stop.kind != outcomeKind::parsed) {
        return stop;
      }
      optionsEnded = true;
      continue;
    }
    const char* body = token[0] == '-' ? skipHyphens(token) : token;
    // An option token has leading hyphens and something else: "", "-" and
    // runs of hyphens alone are plain.
    const bool optionToken = body != token && *body != '\0';
    const auto hyphens = static_cast<std::size_t>(body - token);

    if (stop.kind != outcomeKind::parsed) {
      if (optionToken && builtinRequest(hyphens, body) == outcomeKind::helpRequested) {
        stop.kind = outcomeKind::helpRequested;
        return stop;
      }
      continue;
    }

    if (optionsEnded || !optionToken) {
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
          return stop;
        }
        continue;
      }
      assert(selected->slot != nullptr && "a subcommand has a slot in its parent's record");
      currentRecord = &selected->slot(*currentRecord);
      searchable.append(selected->options, *currentRecord);
      current = selected;
      continue;
    }

    // The built-in requests win over any option of the same name, so only
    // other forms of the name reach the options.
    if (const outcomeKind builtin = builtinRequest(hyphens, body); builtin != outcomeKind::parsed) {
      if (builtin == outcomeKind::helpRequested) {
        return request(builtin, current);
      }
      stop = request(builtin, current);
      continue;
    }
    // However many hyphens lead, the name runs to the first "=", and the
    // value is everything after it.
    const searchableOptions::match match = searchable.find(body);
    if (match.option == nullptr) {
      stop = failure(failureKind::unknownArgument, token, current);
      continue;
    }
    assert(match.option->isBoolean && "every searchable option is a boolean");
    // A boolean option named without a value, or with an empty one, is set.
    bool value = true;
    if (*match.nameEnd == '=' && match.nameEnd[1] != '\0') {
      const std::string_view word = tokenView(match.nameEnd + 1);
      const booleanWord reading = booleanFromWord(word);
      if (reading == booleanWord::notABoolean) {
        stop = failure(failureKind::errorProcessing, token, current, word);
        continue;
      }
      value = reading == booleanWord::trueWord;
    }
    *match.field = value;
  }

  if (stop.kind != outcomeKind::parsed) {
    return stop;
  }
  if (firstSurplus != nullptr) {
    return failure(failureKind::tooManyPositionalArguments, firstSurplus, current);
  }
  return request(outcomeKind::parsed, current);
}

}  // namespace p2f::cli
