#include "cli/grammar.hpp"

#include <cassert>
#include <cstdlib>

namespace p2f::cli {
namespace {

// Compares a NUL-terminated token with a name, byte for byte.
bool tokenEquals(const char* token, std::string_view text) {
  for (const char byte : text) {
    if (*token == '\0' || *token != byte) {
      return false;
    }
    ++token;
  }
  return *token == '\0';
}

std::size_t tokenLength(const char* token) {
  std::size_t length = 0;
  while (token[length] != '\0') {
    ++length;
  }
  return length;
}

std::string_view tokenView(const char* token) {
  return {token, tokenLength(token)};
}

const char* skipHyphens(const char* token) {
  while (*token == '-') {
    ++token;
  }
  return token;
}

// The longest boolean word has five bytes; a longer value is measured in
// full only when it goes into a message.
constexpr std::size_t longestBooleanWord = 5;

// `value` is not empty; a value of one byte, the common case, is told
// apart before the loop. Kept inline for the token pass.
[[gnu::always_inline]] inline std::string_view valueView(const char* value) {
  if (value[1] == '\0') {
    return {value, 1};
  }
  std::size_t length = 1;
  while (length <= longestBooleanWord && value[length] != '\0') {
    ++length;
  }
  return length <= longestBooleanWord ? std::string_view(value, length) : tokenView(value);
}

// Which built-in request an option token is: "-h" and "--help" ask for help,
// "--version" for the version line; anything else is none (parsed). `body`
// is the token behind its hyphens, and not empty.
outcomeKind builtinRequest(std::size_t hyphens, const char* body) {
  if (body[1] == '\0') {
    return hyphens == 1 && body[0] == 'h' ? outcomeKind::helpRequested : outcomeKind::parsed;
  }
  if (hyphens == 2) {
    if (tokenEquals(body, "help")) {
      return outcomeKind::helpRequested;
    }
    if (tokenEquals(body, "version")) {
      return outcomeKind::versionRequested;
    }
  }
  return outcomeKind::parsed;
}

bool isEndOfOptions(const char* token) {
  return token[0] == '-' && token[1] == '-' && token[2] == '\0';
}

// The help scan: a help token before the first "--" turns any outcome but
// parsed into a help request. It knows the help token as the pass does.
bool helpTokenBeforeEndOfOptions(tokenList tokens) {
  for (const char* token : tokens) {
    if (isEndOfOptions(token)) {
      return false;
    }
    const char* body = skipHyphens(token);
    if (body != token && *body != '\0' &&
        builtinRequest(static_cast<std::size_t>(body - token), body) ==
            outcomeKind::helpRequested) {
      return true;
    }
  }
  return false;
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

}  // namespace

bool isOptionToken(const char* token) {
  return token[0] == '-' && *skipHyphens(token) != '\0';
}

const commandNode* lookupSubcommand(const commandNode& command, const char* token) {
  for (const commandNode* subcommand : command.subcommands) {
    if (tokenEquals(token, subcommand->name)) {
      return subcommand;
    }
  }
  return nullptr;
}

searchableOptions::searchableOptions() {
  for (std::uint8_t& slot : oneByteNames_) {
    slot = noOption;
  }
}

void searchableOptions::append(std::span<const optionDef> options, commandRecord& record) {
  // The schema, not the command line, decides how many options there are;
  // one that declares more than fit is a fault of the program, and it stops
  // here rather than write past the table.
  if (options.size() > capacity - count_) {
    std::abort();
  }
  for (const optionDef& option : options) {
    assert(option.target != nullptr && "a declared option has a target field");
    // An earlier option keeps a one-byte name that a later one repeats.
    for (const std::string_view name : {option.longName, option.shortName}) {
      if (name.size() == 1) {
        std::uint8_t& slot = oneByteNames_[static_cast<unsigned char>(name[0])];
        if (slot == noOption) {
          slot = static_cast<std::uint8_t>(count_);
        }
      }
    }
    entries_[count_] = {.option = &option, .field = &option.target(record)};
    ++count_;
  }
}

searchableOptions::match lookupOption(const searchableOptions& options, const char* name) {
  return options.find(name);
}

namespace {

// The token pass: its whole state, set up in one place, and one step for
// each kind of token. A step returns false when the pass stops, with the
// reason in `outcome`.
class tokenPass {
 public:
  tokenPass(const commandNode& root, commandRecord& rootRecord)
      : current_(&root), currentRecord_(&rootRecord) {
    searchable_.append(root.options, rootRecord);
  }

  // Reads the tokens up to the first help token, version token or failure,
  // and returns where it stopped (the number of tokens when it did not).
  //
  // The checks come in a fixed order: every "--" is consumed, a second one
  // too, before any other reading; then a plain token (no option token, see
  // isOptionToken, or any token once options have ended); then an option
  // token. The pass runs in two loops, one while options are open and one
  // after the first "--", so that the common tokens meet no test of the
  // end-of-options mark.
  std::size_t run(tokenList tokens) {
    std::size_t at = 0;
    for (; at < tokens.size(); ++at) {
      const char* token = tokens[at];
      bool goesOn = true;
      if (token[0] != '-' || token[1] == '\0') {
        goesOn = takePlain(token);
      } else if (token[1] != '-') {
        // A single hyphen before a name, the common shape, is told apart
        // without the hyphen loop.
        goesOn = takeOption(token, 1, token + 1);
      } else {
        const char* body = skipHyphens(token + 2);
        if (*body != '\0') {
          goesOn = takeOption(token, static_cast<std::size_t>(body - token), body);
        } else if (body == token + 2) {
          optionsEnded_ = true;
          ++at;
          break;
        } else {
          goesOn = takePlain(token);
        }
      }
      if (!goesOn) {
        return at;
      }
    }
    for (; at < tokens.size(); ++at) {
      const char* token = tokens[at];
      if (!isEndOfOptions(token) && !takePlain(token)) {
        return at;
      }
    }
    return tokens.size();
  }

  [[nodiscard]] const commandNode* current() const { return current_; }
  [[nodiscard]] bool optionsEnded() const { return optionsEnded_; }
  [[nodiscard]] const char* firstSurplus() const { return firstSurplus_; }
  parseOutcome outcome = request(outcomeKind::parsed, nullptr);

 private:
  // A plain token selects a subcommand while the current command has some,
  // and is a surplus token once it has none. The surplus case, which a long
  // vector repeats, stays inline in the loops.
  [[gnu::always_inline]] bool takePlain(const char* token) {
    if (current_->subcommands.empty()) {
      if (firstSurplus_ == nullptr) {
        firstSurplus_ = token;
      }
      return true;
    }
    return selectSubcommand(token);
  }

  bool selectSubcommand(const char* token) {
    const commandNode* selected = lookupSubcommand(*current_, token);
    if (selected == nullptr) {
      outcome = failure(failureKind::invalidSubcommand, token, current_);
      return false;
    }
    assert(selected->slot != nullptr && "a subcommand has a slot in its parent's record");
    currentRecord_ = &selected->slot(*currentRecord_);
    searchable_.append(selected->options, *currentRecord_);
    current_ = selected;
    return true;
  }

  // An option token before the end of options: `body` follows its leading
  // hyphens and is not empty.
  [[gnu::always_inline]] bool takeOption(const char* token, std::size_t hyphens, const char* body) {
    // The built-in requests win over any option of the same name, so only
    // other forms of the name reach the options.
    if (const outcomeKind builtin = builtinRequest(hyphens, body); builtin != outcomeKind::parsed) {
      outcome = request(builtin, current_);
      return false;
    }
    // However many hyphens lead, the name runs to the first "=", and the
    // value is everything after it.
    const searchableOptions::match match = lookupOption(searchable_, body);
    if (match.nameEnd == nullptr) {
      outcome = failure(failureKind::unknownArgument, token, current_);
      return false;
    }
    assert(match.option->isBoolean && "every searchable option is a boolean");
    // A boolean option named without a value, or with an empty one, is set.
    bool value = true;
    if (*match.nameEnd == '=' && match.nameEnd[1] != '\0') {
      const std::string_view word = valueView(match.nameEnd + 1);
      const booleanWord reading = booleanFromWord(word);
      if (reading == booleanWord::notABoolean) {
        outcome = failure(failureKind::errorProcessing, token, current_, word);
        return false;
      }
      value = reading == booleanWord::trueWord;
    }
    *match.field = value;
    return true;
  }

  const commandNode* current_;
  commandRecord* currentRecord_;
  searchableOptions searchable_;
  bool optionsEnded_ = false;
  // Of the surplus tokens only the first is kept: it is all that the
  // message names.
  const char* firstSurplus_ = nullptr;
};

}  // namespace

parseOutcome parseCommandLine(const commandNode& root, commandRecord& rootRecord,
                              tokenList tokens) {
  tokenPass pass(root, rootRecord);
  const std::size_t stoppedAt = pass.run(tokens);
  if (stoppedAt == tokens.size()) {
    if (pass.firstSurplus() != nullptr) {
      return failure(failureKind::tooManyPositionalArguments, pass.firstSurplus(), pass.current());
    }
    return request(outcomeKind::parsed, pass.current());
  }
  parseOutcome outcome = pass.outcome;
  if (outcome.kind == outcomeKind::helpRequested) {
    return outcome;
  }
  // The help scan reads the vector from its first token, but only the tokens
  // behind the stop can still hold a help token: every token before it was
  // read with options open and none asked for help, and none was "--".
  // When options had ended, the scan would stop at that "--", before the
  // stop. The surplus failure never comes here: it is judged after the last
  // token, so no help token exists before the first "--".
  if (!pass.optionsEnded() && helpTokenBeforeEndOfOptions(tokens.subspan(stoppedAt + 1))) {
    outcome.kind = outcomeKind::helpRequested;
  }
  return outcome;
}

}  // namespace p2f::cli
