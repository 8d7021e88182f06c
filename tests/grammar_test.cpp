/*
 * Checks the command-line grammar in two ways. A table states the outcome, message, selected
 * command and record for hand-picked token lists; generated lists are then parsed both by the
 * program and by `parseLiterally`, and the two results must agree. The generated lists are all
 * sequences of up to four awkward tokens, and near misses of the names found by walking the
 * schema, so a name added to the schema is covered without editing the test. Both go through
 * `expectLiteralReading`, which records a mismatch but cannot end its caller, so the callers look
 * for a fatal failure themselves.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "app/records.hpp"
#include "app/schema.hpp"
#include "cli/grammar.hpp"
#include "tests/support/literal_grammar.hpp"
#include "tests/support/program_parse.hpp"

namespace p2f::testing {
namespace {

using cli::outcomeKind;

constexpr outcomeKind parsed = outcomeKind::parsed;
constexpr outcomeKind help = outcomeKind::helpRequested;
constexpr outcomeKind version = outcomeKind::versionRequested;
constexpr outcomeKind failed = outcomeKind::failed;

// `tokens` leaves out the invocation path. `message` is empty unless the kind is `failed`.
// `record` reads absent while the root is the last command selected; selecting p2f makes it false,
// and a stored option value can then turn it true.
struct grammarCase {
  std::vector<std::string> tokens;
  outcomeKind kind;
  std::string message;
  std::string lastSelected;
  std::string record;
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of `grammarCase`. Without it a failing row would be shown as the raw bytes of the struct.
void PrintTo(const grammarCase& c, std::ostream* os) {
  *os << "tokens " << ::testing::PrintToString(c.tokens);
}

class grammarTable : public ::testing::TestWithParam<grammarCase> {};

// The checks are non-fatal, so a row that goes wrong in several fields reports all of them at
// once.
TEST_P(grammarTable, givesOutcomeMessageCommandAndRecord) {
  const grammarCase& expected = GetParam();
  const parsedLine line = parseProgramLine(expected.tokens);
  EXPECT_EQ(line.kind, expected.kind);
  EXPECT_EQ(line.message, expected.message);
  EXPECT_EQ(line.lastSelected, expected.lastSelected);
  EXPECT_EQ(line.record, expected.record);
}

// The tail of the message for the value yes, with the quotes as part of the text. Rows put "error
// processing ", the whole token and a colon in front of it.
const std::string quotedYes = R"(booleanFromWord: parsing "yes": invalid syntax)";

// Three rows show the order of decisions. In {"p2f", "-h=0", "-h"} the first token stores false
// before the second stops the pass, so help comes with record false. In {"p2f", "x", "--bogus"}
// the surplus x is only held back, so the unknown option met later gives the message. In {"--",
// "p2f", "-help"} the end of options still lets p2f be selected, but makes -help a surplus token.
// A second "--" is skipped like the first and not taken for a subcommand.
INSTANTIATE_TEST_SUITE_P(
    commandLines, grammarTable,
    ::testing::Values(
        // Selection, end of options and the record.
        grammarCase{{}, parsed, "", "root", "absent"},
        grammarCase{{"p2f"}, parsed, "", "p2f", "false"},
        grammarCase{{"--"}, parsed, "", "root", "absent"},
        grammarCase{{"--", "--"}, parsed, "", "root", "absent"},
        grammarCase{{"--", "p2f"}, parsed, "", "p2f", "false"},
        grammarCase{{"p2f", "--"}, parsed, "", "p2f", "false"},
        grammarCase{{"--", "--", "p2f", "--"}, parsed, "", "p2f", "false"},
        // Option forms after p2f: any number of hyphens, "=" values, last wins.
        grammarCase{{"p2f", "-help"}, parsed, "", "p2f", "true"},
        grammarCase{{"p2f", "---help"}, parsed, "", "p2f", "true"},
        grammarCase{{"p2f", "--h"}, parsed, "", "p2f", "true"},
        grammarCase{{"p2f", "-h="}, parsed, "", "p2f", "true"},
        grammarCase{{"p2f", "--help="}, parsed, "", "p2f", "true"},
        grammarCase{{"p2f", "-h=0"}, parsed, "", "p2f", "false"},
        grammarCase{{"p2f", "--h=False"}, parsed, "", "p2f", "false"},
        grammarCase{{"p2f", "-help=T"}, parsed, "", "p2f", "true"},
        grammarCase{{"p2f", "--help=TRUE"}, parsed, "", "p2f", "true"},
        grammarCase{{"p2f", "-help=1", "-help=0"}, parsed, "", "p2f", "false"},
        grammarCase{{"p2f", "-h=0", "-h"}, help, "", "p2f", "false"},
        // Built-in tokens win over the option of the same name.
        grammarCase{{"-h"}, help, "", "root", "absent"},
        grammarCase{{"--help"}, help, "", "root", "absent"},
        grammarCase{{"p2f", "-h"}, help, "", "p2f", "false"},
        grammarCase{{"p2f", "--help"}, help, "", "p2f", "false"},
        grammarCase{{"-h", "p2f"}, help, "", "root", "absent"},
        grammarCase{{"--version"}, version, "", "root", "absent"},
        grammarCase{{"p2f", "--version"}, version, "", "p2f", "false"},
        // The help scan turns failures and version requests into help, but
        // not past the first "--".
        grammarCase{{"--bogus", "-h"}, help, "", "root", "absent"},
        grammarCase{{"--bogus", "p2f", "-h"}, help, "", "root", "absent"},
        grammarCase{{"p2f", "--bogus", "-h"}, help, "", "p2f", "false"},
        grammarCase{{"--version", "-h"}, help, "", "root", "absent"},
        grammarCase{{"--version", "--help"}, help, "", "root", "absent"},
        grammarCase{{"--version", "--", "-h"}, version, "", "root", "absent"},
        grammarCase{{"p2f", "--help=yes", "-h"}, help, "", "p2f", "false"},
        grammarCase{{"--", "-h"}, failed, "invalid subcommand: -h", "root", "absent"},
        grammarCase{{"--", "--help"}, failed, "invalid subcommand: --help", "root", "absent"},
        grammarCase{{"--", "--version"}, failed, "invalid subcommand: --version", "root", "absent"},
        grammarCase{{"bogus", "--", "-h"}, failed, "invalid subcommand: bogus", "root", "absent"},
        // Plain tokens at the root.
        grammarCase{{"-"}, failed, "invalid subcommand: -", "root", "absent"},
        grammarCase{{"---"}, failed, "invalid subcommand: ---", "root", "absent"},
        grammarCase{{""}, failed, "invalid subcommand: ", "root", "absent"},
        grammarCase{{"P2F"}, failed, "invalid subcommand: P2F", "root", "absent"},
        grammarCase{{"x", "p2f"}, failed, "invalid subcommand: x", "root", "absent"},
        grammarCase{{"p2\nf"}, failed, "invalid subcommand: p2\nf", "root", "absent"},
        // Unknown options, whole token in the message.
        grammarCase{{"--bogus"}, failed, "unknown argument --bogus", "root", "absent"},
        grammarCase{{"-help"}, failed, "unknown argument -help", "root", "absent"},
        grammarCase{{"-h=1"}, failed, "unknown argument -h=1", "root", "absent"},
        grammarCase{{"--version=1"}, failed, "unknown argument --version=1", "root", "absent"},
        grammarCase{{"p2f", "-hh"}, failed, "unknown argument -hh", "p2f", "false"},
        grammarCase{{"p2f", "--HELP"}, failed, "unknown argument --HELP", "p2f", "false"},
        grammarCase{{"p2f", "-=x"}, failed, "unknown argument -=x", "p2f", "false"},
        // A longer word than a name names nothing, long or short, and is no
        // built-in request either.
        grammarCase{{"--helpme"}, failed, "unknown argument --helpme", "root", "absent"},
        grammarCase{{"-hx"}, failed, "unknown argument -hx", "root", "absent"},
        grammarCase{{"--version2"}, failed, "unknown argument --version2", "root", "absent"},
        grammarCase{{"p2f", "--helpme"}, failed, "unknown argument --helpme", "p2f", "false"},
        grammarCase{{"p2f", "-helpless=0"}, failed, "unknown argument -helpless=0", "p2f", "false"},
        grammarCase{{"p2f", "-hx"}, failed, "unknown argument -hx", "p2f", "false"},
        grammarCase{{"p2f", "--help_"}, failed, "unknown argument --help_", "p2f", "false"},
        grammarCase{{"--bogus", "--helpme"}, failed, "unknown argument --bogus", "root", "absent"},
        grammarCase{{"p2f", "x", "--bogus"}, failed, "unknown argument --bogus", "p2f", "false"},
        // Values that are no boolean word; the record keeps what was stored.
        grammarCase{{"p2f", "--help=yes"},
                    failed,
                    "error processing --help=yes: " + quotedYes,
                    "p2f",
                    "false"},
        grammarCase{{"p2f", "-h", "--help=yes"}, help, "", "p2f", "false"},
        grammarCase{{"p2f", "-h=1", "--help=yes"},
                    failed,
                    "error processing --help=yes: " + quotedYes,
                    "p2f",
                    "true"},
        grammarCase{
            {"p2f", "--help==true"},
            failed,
            R"(error processing --help==true: booleanFromWord: parsing "=true": invalid syntax)",
            "p2f",
            "false"},
        grammarCase{
            {"p2f", "-h=true "},
            failed,
            R"(error processing -h=true : booleanFromWord: parsing "true ": invalid syntax)",
            "p2f",
            "false"},
        // Surplus tokens: judged after the last token, first one named.
        grammarCase{
            {"p2f", "p2f"}, failed, "too many positional arguments at 'p2f'", "p2f", "false"},
        grammarCase{{"p2f", "-help", "false"},
                    failed,
                    "too many positional arguments at 'false'",
                    "p2f",
                    "true"},
        grammarCase{
            {"p2f", "x", "y"}, failed, "too many positional arguments at 'x'", "p2f", "false"},
        grammarCase{{"p2f", ""}, failed, "too many positional arguments at ''", "p2f", "false"},
        grammarCase{{"p2f", "-"}, failed, "too many positional arguments at '-'", "p2f", "false"},
        grammarCase{
            {"p2f", "--", "-h"}, failed, "too many positional arguments at '-h'", "p2f", "false"},
        grammarCase{{"--", "p2f", "-help"},
                    failed,
                    "too many positional arguments at '-help'",
                    "p2f",
                    "false"},
        grammarCase{{"p2f", "x", "--version"}, version, "", "p2f", "false"}));

TEST(booleanFromWord, readsExactlyTheTwelveWords) {
  // Of the longer words only all capitals, all small letters and a leading capital count; the
  // match is not case-insensitive, as tRUE and FALSe below show.
  for (const char* word : {"1", "t", "T", "TRUE", "true", "True"}) {
    EXPECT_EQ(cli::booleanFromWord(word), cli::booleanWord::trueWord) << word;
  }
  for (const char* word : {"0", "f", "F", "FALSE", "false", "False"}) {
    EXPECT_EQ(cli::booleanFromWord(word), cli::booleanWord::falseWord) << word;
  }
  // The empty word is no boolean here, yet the table expects `-h=` to store true. An empty value
  // therefore has to be dealt with before this conversion, and making the function accept "" would
  // break this test.
  for (const char* word : {"", "yes", "on", "tRUE", "true ", " 1", "10", "truee", "FALSe"}) {
    EXPECT_EQ(cli::booleanFromWord(word), cli::booleanWord::notABoolean) << word;
  }
}

// The fatal assertions need a function returning void and leave only this function, at the first
// field that differs. A caller that loops must ask `HasFatalFailure` or it will carry on with the
// next command line.
void expectLiteralReading(const std::vector<std::string>& tokens) {
  const parsedLine got = parseProgramLine(tokens);
  const parsedLine want = parseLiterally(tokens);
  ASSERT_EQ(got.kind, want.kind) << ::testing::PrintToString(tokens);
  ASSERT_EQ(got.message, want.message) << ::testing::PrintToString(tokens);
  ASSERT_EQ(got.lastSelected, want.lastSelected) << ::testing::PrintToString(tokens);
  ASSERT_EQ(got.record, want.record) << ::testing::PrintToString(tokens);
}

// Calls `visit` with every sequence of `length` tokens from `alphabet`.
template <typename visitor>
void forEachSequence(const std::vector<std::string>& alphabet, std::size_t length,
                     const visitor& visit) {
  // Counts like an odometer in base `alphabet.size()`, with the first digit turning fastest: two
  // entries and length 2 give 00, 10, 01, 11. The alphabet must not be empty unless `length` is 0.
  std::vector<std::size_t> digits(length, 0);
  // One vector is refilled for each sequence, so `visit` has to copy the tokens if it wants to
  // keep them after it returns.
  std::vector<std::string> tokens(length);
  for (;;) {
    for (std::size_t at = 0; at < length; ++at) {
      tokens[at] = alphabet[digits[at]];
    }
    // Visiting comes before the count moves on, so length 0 yields exactly one call, with no
    // tokens, and the all-zero sequence is not skipped.
    visit(tokens);
    std::size_t position = 0;
    // Carries: a digit that reaches the alphabet's size goes back to 0 and the next one is raised.
    // The bounds test must come first, since after the last digit wraps `position` equals `length`
    // and indexes nothing.
    while (position < length && ++digits[position] == alphabet.size()) {
      digits[position++] = 0;
    }
    // A carry out of the last digit means that all digits are back at 0 and every sequence has
    // been visited.
    if (position == length) {
      return;
    }
  }
}

// Every command line of up to four tokens from a list of awkward ones must
// give what the plain transcription of the grammar gives.
TEST(grammarAgreesWithLiteralReading, onEveryShortCommandLine) {
  // Fourteen tokens, so the lengths 0 to 4 give 1 + 14 + 196 + 2744 + 38416 = 41371 command lines.
  // One more token or a greater length raises the run time steeply.
  const std::vector<std::string> awkward = {"",       "-",         "--",         "---",    "-h",
                                            "--help", "--version", "-h=",        "p2f",    "x",
                                            "-=x",    "-help=0",   "--help=yes", "--bogus"};
  for (std::size_t length = 0; length <= 4; ++length) {
    forEachSequence(awkward, length,
                    [](const std::vector<std::string>& tokens) { expectLiteralReading(tokens); });
    // Looked at once per length: after a mismatch the remaining sequences of that length still run
    // and report, but no longer ones are started.
    if (::testing::Test::HasFatalFailure()) {
      return;
    }
  }
}

// The words a command line can use: the names of the schema's subcommands
// and options, and those of the built-in requests.
std::vector<std::string> namesOfTheSchema() {
  // The pointers collected below lead into this local schema, so the names are copied into strings
  // that outlive it. The root's own name is left out, as it is not a word a command line selects.
  const app::programSchema schema("prog");
  std::vector<std::string> names = {"help", "h", "version"};
  std::vector<const cli::commandNode*> commands = {&schema.root};
  // Walks the command tree breadth first. It goes by index because the loop appends to `commands`,
  // which could invalidate the iterators of a range-based loop.
  for (std::size_t at = 0; at < commands.size(); ++at) {
    for (const cli::optionDef& option : commands[at]->options) {
      names.emplace_back(option.longName);
      names.emplace_back(option.shortName);
    }
    for (const cli::commandNode* subcommand : commands[at]->subcommands) {
      names.emplace_back(subcommand->name);
      commands.push_back(subcommand);
    }
  }
  std::set<std::string> distinct(names.begin(), names.end());
  // An option may lack a long or a short name, which then arrives here as an empty string. It must
  // go, because `nearMissesOf` takes the first and last byte of each name.
  distinct.erase("");
  return {distinct.begin(), distinct.end()};
}

// Each name, and what lies a byte away from it: a byte added, removed or
// changed at either end (a letter's case, or any byte to an "x"), a prefix
// of one byte and an extension by the whole name; then each behind 0 to 3
// hyphens, alone, with an empty value, a boolean word or a non-word.
std::vector<std::string> nearMissesOf(const std::vector<std::string>& names) {
  // Flipping bit 0x20 swaps the case of an ASCII letter: h, 0x68, becomes H, 0x48. The cast is
  // needed because `isalpha` is undefined for negative values, which a plain char can hold.
  const auto changed = [](char byte) {
    return std::isalpha(static_cast<unsigned char>(byte)) != 0 ? static_cast<char>(byte ^ 0x20)
                                                               : 'x';
  };
  const auto joined = [](std::string_view head, std::string_view body, std::string_view tail) {
    std::string text;
    text.reserve(head.size() + body.size() + tail.size());
    return text.append(head).append(body).append(tail);
  };
  std::vector<std::string> bodies;
  // Names must not be empty: `substr(1)` would throw, and `size() - 1` would wrap around. A
  // one-byte name is fine and leaves both shortened forms empty.
  for (const std::string_view name : names) {
    const std::string_view allButFirst = name.substr(1);
    const std::string_view allButLast = name.substr(0, name.size() - 1);
    const std::string caseOfFirst(1, changed(name.front()));
    const std::string caseOfLast(1, changed(name.back()));
    // For p2f the eleven bodies are p2f, xp2f, p2fx, 2f, p2, P2f, p2F, x2f, p2x, p and p2fp2f. The
    // loop takes copies because the elements of an initializer list are const and could not be
    // moved from.
    for (std::string body :
         {joined("", name, ""), joined("x", name, ""), joined("", name, "x"),
          joined("", allButFirst, ""), joined("", allButLast, ""),
          joined(caseOfFirst, allButFirst, ""), joined("", allButLast, caseOfLast),
          joined("x", allButFirst, ""), joined("", allButLast, "x"),
          joined("", name.substr(0, 1), ""), joined(name, name, "")}) {
      bodies.push_back(std::move(body));
    }
  }
  // Tokens of hyphens alone have no name to vary, so they are listed by hand; the four-hyphen one
  // is longer than any prefix put on below.
  std::vector<std::string> tokens = {"", "-", "--", "---", "----", "x"};
  // Each body becomes 4 × 5 = 20 tokens; h, for one, runs from a plain h to `---h=yes`.
  for (const std::string& body : bodies) {
    for (const std::string_view hyphens : {"", "-", "--", "---"}) {
      for (const std::string_view value : {"", "=", "=1", "=False", "=yes"}) {
        tokens.push_back(joined(hyphens, body, value));
      }
    }
  }
  // Different names can lead to the same token, such as h, which is a name itself and also the
  // first byte of help. The set drops the repeats and fixes a sorted order.
  const std::set<std::string> distinct(tokens.begin(), tokens.end());
  return {distinct.begin(), distinct.end()};
}

// Every near miss of every name in each place where a token is read
// differently: at the root, after the subcommand, after the end of options,
// once a failure or a version request has stopped the pass, once the record
// holds a value or a surplus token; and before nothing, a help token, "--",
// the subcommand, a version request or a value for the option.
TEST(grammarAgreesWithLiteralReading, onTheNearMissesOfEveryName) {
  const std::vector<std::string> alphabet = nearMissesOf(namesOfTheSchema());
  // Ten beginnings and the seven endings below put each token into 70 command lines.
  const std::vector<std::vector<std::string>> before = {{},
                                                        {"p2f"},
                                                        {"--"},
                                                        {"p2f", "--"},
                                                        {"--bogus"},
                                                        {"x"},
                                                        {"--version"},
                                                        {"p2f", "--bogus"},
                                                        {"p2f", "-h=0"},
                                                        {"p2f", "x"}};
  const std::vector<std::vector<std::string>> after = {{},      {"-h"},        {"--help"}, {"--"},
                                                       {"p2f"}, {"--version"}, {"-h=1"}};
  std::size_t lines = 0;
  for (const std::string& token : alphabet) {
    for (const std::vector<std::string>& head : before) {
      for (const std::vector<std::string>& tail : after) {
        std::vector<std::string> tokens = head;
        tokens.push_back(token);
        tokens.insert(tokens.end(), tail.begin(), tail.end());
        expectLiteralReading(tokens);
        // Checked after every line, so the test ends at the first mismatch instead of repeating it
        // for thousands of related lines.
        if (::testing::Test::HasFatalFailure()) {
          return;
        }
        ++lines;
      }
    }
  }
  // The alphabet follows the schema, so its size is not asserted; the printed counts show how much
  // was really compared.
  std::cout << alphabet.size() << " tokens derived from the schema's names, " << lines
            << " command lines\n";
}

}  // namespace
}  // namespace p2f::testing
