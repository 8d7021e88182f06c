#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "cli/command_node.hpp"
#include "cli/command_record.hpp"
#include "cli/parse_outcome.hpp"

namespace p2f::cli {

// The tokens of a command line: the argument vector without the invocation
// path. Each is a NUL-terminated byte string, as the kernel hands them over;
// they are read in place and never copied.
using tokenList = std::span<const char* const>;

// Turns the tokens into an outcome, filling the root record and the records
// of the subcommands selected on the way. Writes nothing and never stops the
// process: every failure is in the outcome. The outcome's views point into
// the tokens and the schema.
parseOutcome parseCommandLine(const commandNode& root, commandRecord& rootRecord, tokenList tokens);

// True when the token begins with a hyphen and holds a byte that is not one;
// so "", "-", "--" and longer runs of hyphens alone are not option tokens.
bool isOptionToken(const char* token);

// The first subcommand of `command`, in declaration order, named exactly
// `token`, or none.
const commandNode* lookupSubcommand(const commandNode& command, const char* token);

namespace detail {

// Where `name` ends when it stands at the front of `text` and is followed by
// "=" or the end of the token; null otherwise.
inline const char* nameEndAt(const char* text, std::string_view name) {
  for (const char byte : name) {
    // A name holds no NUL, so the token's end is a mismatch too.
    if (*text != byte) {
      return nullptr;
    }
    ++text;
  }
  return *text == '\0' || *text == '=' ? text : nullptr;
}

constexpr bool endsName(char byte) {
  return byte == '\0' || byte == '=';
}

}  // namespace detail

// The options that the command line may name so far: those of the root
// command, followed by those of each subcommand in the order of selection.
//
// Names of one byte (every short name, and any such long name) are found
// through a table indexed by that byte, which holds the first option in list
// order with the name; longer names can only be long names and are compared
// one option after another.
class searchableOptions {
 public:
  // How many options the selected commands may declare together; a schema
  // is checked against it. The table lives on the stack of the token pass,
  // so it holds a few times what a small schema declares and no more.
  static constexpr std::size_t capacity = 8;

  // Makes the options of a newly selected command searchable, after those
  // already there, with their target fields in `record`.
  searchableOptions();

  void append(std::span<const optionDef> options, commandRecord& record);

  struct match {
    const optionDef* option = nullptr;
    // The option's target field in the record of its command.
    bool* field = nullptr;
    // Where the name ends in the token, at its "=" or its end; null when no
    // option has the name.
    const char* nameEnd = nullptr;
  };
  // See lookupOption. Defined here so that the token pass inlines it.
  [[nodiscard]] match find(const char* name) const {
    // The empty name names nothing.
    if (detail::endsName(name[0])) {
      return {};
    }
    if (detail::endsName(name[1])) {
      const std::uint8_t slot = oneByteNames_[static_cast<unsigned char>(name[0])];
      if (slot == noOption) {
        return {};
      }
      const entry& found = entries_[slot];
      return {.option = found.option, .field = found.field, .nameEnd = name + 1};
    }
    for (std::size_t at = 0; at < count_; ++at) {
      const entry& candidate = entries_[at];
      if (const char* end = detail::nameEndAt(name, candidate.option->longName)) {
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
  // Only the first count_ entries are ever read; the rest stay unset.
  entry entries_[capacity];
  std::size_t count_ = 0;
  // For each byte, the index of the first option whose name is that byte
  // alone, or noOption.
  static constexpr std::uint8_t noOption = 0xFF;
  static_assert(capacity < noOption);
  std::uint8_t oneByteNames_[256];
};

// The first searchable option, in list order, whose long or short name is
// exactly the name at the front of `name`: its bytes up to the first "=" or
// the end of the string. None (a null nameEnd) when no name matches.
searchableOptions::match lookupOption(const searchableOptions& options, const char* name);

// What a value reads as. A value that is no boolean word is a failed
// conversion; its text is made from the value (writeConversionFailure).
enum class booleanWord : std::uint8_t { notABoolean, falseWord, trueWord };

namespace detail {

// What each value of one byte reads as.
inline constexpr auto oneByteWords = [] {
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

}  // namespace detail

// Reads "1", "t", "T", "TRUE", "true", "True" as true and "0", "f", "F",
// "FALSE", "false", "False" as false; anything else is no boolean.
// Defined here, and always inline, so that the token pass takes it in.
[[gnu::always_inline]] inline booleanWord booleanFromWord(std::string_view value) {
  // By length first, so that most values are settled by one comparison.
  switch (value.size()) {
    case 1:
      return detail::oneByteWords.reading[static_cast<unsigned char>(value[0])];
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

}  // namespace p2f::cli
