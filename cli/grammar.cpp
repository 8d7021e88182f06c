#include "cli/grammar.hpp"

#include <cassert>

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

bool sameBytes(std::string_view left, std::string_view right) {
  if (left.size() != right.size()) {
    return false;
  }
  for (std::size_t at = 0; at < left.size(); ++at) {
    if (left[at] != right[at]) {
      return false;
    }
  }
  return true;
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

bool isEndOfOptions(const char* token) {
  return token[0] == '-' && token[1] == '-' && token[2] == '\0';
}

bool isHelpToken(const char* token) {
  return (token[0] == '-' && token[1] == 'h' && token[2] == '\0') || tokenEquals(token, "--help");
}

bool isVersionToken(const char* token) {
  return tokenEquals(token, "--version");
}

// The help scan: a help token before the first "--" turns any outcome but
// parsed into a help request.
bool helpTokenBeforeEndOfOptions(tokenList tokens) {
  for (const char* token : tokens) {
    if (isEndOfOptions(token)) {
      return false;
    }
    if (isHelpToken(token)) {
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

void searchableOptions::append(std::span<const optionDef> options, commandRecord& record) {
  assert(depth_ < maxDepth && "the schema nests deeper than the grammar allows");
  levels_[depth_++] = {options, &record};
}

searchableOptions::match searchableOptions::find(std::string_view name) const {
  if (name.empty()) {
    return {};
  }
  for (std::size_t depth = 0; depth < depth_; ++depth) {
    for (const optionDef& option : levels_[depth].options) {
      if (sameBytes(name, option.longName) || sameBytes(name, option.shortName)) {
        return {&option, levels_[depth].record};
      }
    }
  }
  return {};
}

searchableOptions::match lookupOption(const searchableOptions& options, std::string_view name) {
  return options.find(name);
}

booleanConversion booleanFromWord(std::string_view value) {
  static constexpr std::string_view trueWords[] = {"1", "t", "T", "TRUE", "true", "True"};
  static constexpr std::string_view falseWords[] = {"0", "f", "F", "FALSE", "false", "False"};
  for (const std::string_view word : trueWords) {
    if (sameBytes(value, word)) {
      return {.converted = true, .value = true, .failure = {}};
    }
  }
  for (const std::string_view word : falseWords) {
    if (sameBytes(value, word)) {
      return {.converted = true, .value = false, .failure = {}};
    }
  }
  return {.converted = false, .value = false, .failure = {value}};
}

parseOutcome parseCommandLine(const commandNode& root, commandRecord& rootRecord,
                              tokenList tokens) {
  // The whole state of the pass. The surplus tokens are kept as the first of
  // them, which is all that the message names.
  const commandNode* current = &root;
  commandRecord* currentRecord = &rootRecord;
  searchableOptions searchable;
  searchable.append(root.options, rootRecord);
  bool optionsEnded = false;
  const char* firstSurplus = nullptr;

  parseOutcome outcome{.kind = outcomeKind::parsed, .message = {}, .lastSelected = &root};
  std::size_t stoppedAt = tokens.size();
  for (std::size_t at = 0; at < tokens.size(); ++at) {
    const char* token = tokens[at];

    // Every "--" is consumed, a second one too, before any other reading.
    if (isEndOfOptions(token)) {
      optionsEnded = true;
      continue;
    }

    if (optionsEnded || !isOptionToken(token)) {
      if (current->subcommands.empty()) {
        if (firstSurplus == nullptr) {
          firstSurplus = token;
        }
        continue;
      }
      const commandNode* selected = lookupSubcommand(*current, token);
      if (selected == nullptr) {
        outcome = failure(failureKind::invalidSubcommand, token, current);
        stoppedAt = at;
        break;
      }
      assert(selected->slot != nullptr && "a subcommand has a slot in its parent's record");
      currentRecord = &selected->slot(*currentRecord);
      searchable.append(selected->options, *currentRecord);
      current = selected;
      continue;
    }

    // The built-in tokens win over any option of the same name.
    if (isHelpToken(token)) {
      outcome = {.kind = outcomeKind::helpRequested, .message = {}, .lastSelected = current};
      stoppedAt = at;
      break;
    }
    if (isVersionToken(token)) {
      outcome = {.kind = outcomeKind::versionRequested, .message = {}, .lastSelected = current};
      stoppedAt = at;
      break;
    }

    // However many hyphens lead, the name runs to the first "=", and the
    // value is everything after it.
    const char* name = skipHyphens(token);
    const char* nameEnd = name;
    while (*nameEnd != '\0' && *nameEnd != '=') {
      ++nameEnd;
    }
    const searchableOptions::match match =
        lookupOption(searchable, std::string_view(name, static_cast<std::size_t>(nameEnd - name)));
    if (match.option == nullptr) {
      outcome = failure(failureKind::unknownArgument, token, current);
      stoppedAt = at;
      break;
    }
    assert(match.option->isBoolean && match.option->target != nullptr &&
           "every searchable option is a boolean with a target field");
    // A boolean option named without a value, or with an empty one, is set.
    std::string_view value = "true";
    if (*nameEnd == '=' && nameEnd[1] != '\0') {
      value = tokenView(nameEnd + 1);
    }
    const booleanConversion conversion = booleanFromWord(value);
    if (!conversion.converted) {
      outcome = failure(failureKind::errorProcessing, token, current, value);
      stoppedAt = at;
      break;
    }
    match.option->target(*match.record, conversion.value);
  }

  if (outcome.kind == outcomeKind::parsed) {
    if (firstSurplus != nullptr) {
      return failure(failureKind::tooManyPositionalArguments, firstSurplus, current);
    }
    outcome.lastSelected = current;
    return outcome;
  }
  if (outcome.kind == outcomeKind::helpRequested) {
    return outcome;
  }
  // The help scan reads the vector from its first token, but only the tokens
  // behind the stop can still hold a help token: every token before it was
  // read with options open and none asked for help, and none was "--".
  // When options had ended, the scan would stop at that "--", before the
  // stop. The surplus failure never comes here: it is judged after the last
  // token, so no help token exists before the first "--".
  if (!optionsEnded && helpTokenBeforeEndOfOptions(tokens.subspan(stoppedAt + 1))) {
    outcome.kind = outcomeKind::helpRequested;
  }
  return outcome;
}

}  // namespace p2f::cli
