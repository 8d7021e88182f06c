/*
 * Checks which words completion::offerWords writes for the words before the cursor and the one
 * being typed. Each case passes through one helper, which builds an argv-like list, captures the
 * output and splits it at newlines, so the comparisons cover order and repetition as well as
 * content. The first test runs a table of cases against the shared test schema. The second
 * declares a small command tree of its own, in which two branches reuse one record type.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "cli/command_node.hpp"
#include "completion/candidates.hpp"
#include "tests/support/captured_stream.hpp"
#include "tests/support/test_schema.hpp"

namespace p2f::testing {
namespace {

// The words offered after `before` with `current` typed.
std::vector<std::string> offered(const cli::commandNode& root, cli::commandRecord& record,
                                 const std::vector<std::string>& before,
                                 const std::string& current) {
  std::vector<const char*> tokens;
  tokens.reserve(before.size() + 1);
  for (const std::string& word : before) {
    // Only the pointers are kept, so the strings in `before` must stay unchanged until the words
    // have been offered.
    tokens.push_back(word.c_str());
  }
  // The list ends in a null pointer, as argv does, so it has one entry even when no word comes
  // before.
  tokens.push_back(nullptr);
  capturedStream out;
  // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns
  // a value.
  EXPECT_TRUE(completion::offerWords(root, record, tokens, current, {}, out.writer()));
  std::vector<std::string> words;
  const std::string text = out.text();
  // Every word, the last included, is taken to end in a newline: "a\nb\n" gives "a" with `at`
  // moving to 2, then "b" with `at` at 4, the size, which ends the loop. Empty output gives an
  // empty list.
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    words.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

std::vector<std::string> offeredByTestSchema(const std::vector<std::string>& before,
                                             const std::string& current) {
  // One constant schema serves every case, while the record is new on each call, so nothing parsed
  // in one case reaches the next.
  static const testSchema schema;
  testRoot record;
  return offered(schema.root, record, before, current);
}

// The order matters, since the result is compared as a vector: "-v=" must yield "-v=1" first and
// "-v=False" last.
std::vector<std::string> withPrefix(const std::string& prefix) {
  std::vector<std::string> words;
  for (const char* word :
       {"1", "t", "T", "TRUE", "true", "True", "0", "f", "F", "FALSE", "false", "False"}) {
    words.push_back(prefix + word);
  }
  return words;
}

struct candidateCase {
  std::vector<std::string> before;
  std::string current;
  std::vector<std::string> expected;
};

// Value matching respects case: "F" keeps F, FALSE and False but drops f and false, and "tr" keeps
// only true.
TEST(completionCandidates, theSecondOptionIsOfferedByItsNamesAndValues) {
  const std::vector<candidateCase> cases = {
      // A plain word where a subcommand can follow, hyphen words where none
      // can, the built-ins at the root.
      {{}, "", {"p2f"}},
      {{}, "p", {"p2f"}},
      {{}, "-", {"-h", "--help", "--version"}},
      {{"p2f"}, "", {"-h", "--help", "--version", "--verbose", "-v"}},
      {{"p2f"}, "-", {"-h", "--help", "--version", "--verbose", "-v"}},
      {{"p2f"}, "--v", {"--version", "--verbose"}},
      {{"p2f"}, "-v", {"-v"}},
      {{"p2f", "-v"}, "--verbose", {"--verbose"}},
      // NAME= behind one to three hyphens, long and short.
      {{"p2f"}, "-v=", withPrefix("-v=")},
      {{"p2f"}, "--v=", withPrefix("--v=")},
      {{"p2f"}, "---v=", withPrefix("---v=")},
      {{"p2f"}, "-verbose=", withPrefix("-verbose=")},
      {{"p2f"}, "--verbose=", withPrefix("--verbose=")},
      {{"p2f"}, "---verbose=", withPrefix("---verbose=")},
      {{"p2f"}, "---help=", withPrefix("---help=")},
      {{"p2f"}, "--verbose=F", {"--verbose=F", "--verbose=FALSE", "--verbose=False"}},
      {{"p2f"}, "--verbose=tr", {"--verbose=true"}},
      // The value begins behind the first "=", and names match exactly.
      {{"p2f"}, "-v==t", {}},
      {{"p2f"}, "--verbose=x=t", {}},
      {{"p2f"}, "--VERBOSE=", {}},
      {{"p2f"}, "--verbose=?", {}},
      {{"p2f"}, "-V", {}},
      // Before p2f the option is unknown: its values fail the line.
      {{}, "--verbose=", {}},
      {{"x"}, "", {"-h", "--help"}},
      {{"x"}, "p", {}},
      {{"--"}, "", {"p2f"}},
      {{"--", "p2f"}, "-", {}},
      {{"p2f", "--version"}, "-", {"-h", "--help", "--version", "--verbose", "-v"}},
      // Every word before the cursor is judged with the candidate.
      {{"p2f", "--verbose=no"}, "", {"-h", "--help"}},
      {{"p2f", "p2f"}, "", {"-h", "--help", "--version"}},
      {{"x", "p2f"}, "", {"-h", "--help"}},
  };
  for (const candidateCase& test : cases) {
    // Joined only for the failure message.
    std::string line;
    for (const std::string& word : test.before) {
      line += word + " ";
    }
    EXPECT_EQ(offeredByTestSchema(test.before, test.current), test.expected)
        << "after '" << line << "' with '" << test.current << "' typed";
  }
}

// Two commands with a subcommand of the same name, and an option with no
// short name.
struct goRecord : cli::commandRecord {};
// Both branches hold this type, so one pointer to its `go` member serves as the slot of either
// subcommand node.
struct branchRecord : cli::commandRecord {
  bool quiet = false;
  std::optional<goRecord> go;
};
struct treeRoot : cli::commandRecord {
  std::optional<branchRecord> a;
  std::optional<branchRecord> b;
};
// The members point at one another, so a copy would still refer to the original's nodes. Taking
// the address of `a`, `b` or `root` before its initializer has run is fine as long as only the
// address is stored.
struct treeSchema {
  cli::optionDef quiet[1] = {{.longName = "quiet",
                              .shortName = {},
                              .help = "Say less",
                              .isBoolean = true,
                              .target = cli::bindBoolean<&branchRecord::quiet>()}};
  cli::commandNode goUnderA{.name = "go",
                            .help = "Go.",
                            .parent = &a,
                            .options = {},
                            .subcommands = {},
                            .slot = cli::bindSubcommand<&branchRecord::go>()};
  // A second node is needed because each node has a single parent.
  cli::commandNode goUnderB{.name = "go",
                            .help = "Go.",
                            .parent = &b,
                            .options = {},
                            .subcommands = {},
                            .slot = cli::bindSubcommand<&branchRecord::go>()};
  const cli::commandNode* underA[1] = {&goUnderA};
  const cli::commandNode* underB[1] = {&goUnderB};
  cli::commandNode a{.name = "a",
                     .help = "A.",
                     .parent = &root,
                     .options = quiet,
                     .subcommands = underA,
                     .slot = cli::bindSubcommand<&treeRoot::a>()};
  cli::commandNode b{.name = "b",
                     .help = "B.",
                     .parent = &root,
                     .options = {},
                     .subcommands = underB,
                     .slot = cli::bindSubcommand<&treeRoot::b>()};
  const cli::commandNode* subcommands[2] = {&a, &b};
  // Declared last, so that the array and both branches are initialized before rootOf receives
  // them.
  cli::commandNode root = rootOf(subcommands);
};

TEST(completionCandidates, eachWordOnceWhereCommandsShareNames) {
  static const treeSchema schema;
  treeRoot record;
  EXPECT_EQ(offered(schema.root, record, {}, ""), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(offered(schema.root, record, {"a"}, ""), std::vector<std::string>{"go"});
  EXPECT_EQ(offered(schema.root, record, {"b"}, "g"), std::vector<std::string>{"go"});
  EXPECT_EQ(offered(schema.root, record, {"a"}, "--"),
            (std::vector<std::string>{"--help", "--version", "--quiet"}));
  // The long name is accepted behind one hyphen too, and the offered word keeps the hyphens as
  // typed.
  EXPECT_EQ(offered(schema.root, record, {"a"}, "-quiet=0"), std::vector<std::string>{"-quiet=0"});
  // The option belongs to `a` alone, so under `b` it has no values to offer.
  EXPECT_EQ(offered(schema.root, record, {"b"}, "--quiet="), std::vector<std::string>{});
  // An empty typed name must not match the option's absent short name.
  EXPECT_EQ(offered(schema.root, record, {"a"}, "--=1"), std::vector<std::string>{});
}

}  // namespace
}  // namespace p2f::testing
