#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/records.hpp"
#include "app/schema.hpp"
#include "cli/grammar.hpp"

namespace p2f::testing {
namespace {

// Checks one command and those below it against what the grammar and the
// help writer can handle; returns the most options that one line of
// selections from this command down makes searchable.
std::size_t checkCommand(const cli::commandNode& command) {
  std::set<std::string> optionNames;
  for (const cli::optionDef& option : command.options) {
    EXPECT_FALSE(option.longName.empty());
    EXPECT_LE(option.shortName.size(), 1U) << option.longName;
    for (const char byte : option.longName) {
      EXPECT_TRUE((byte >= 'a' && byte <= 'z') || byte == '-') << option.longName;
    }
    EXPECT_NE(option.target, nullptr);
    // The grammar reads boolean options only: they take no value token.
    EXPECT_TRUE(option.isBoolean) << option.longName;
    // The grammar reads a name up to "=" or the end of the token.
    EXPECT_EQ(option.longName.find('='), std::string_view::npos) << option.longName;
    EXPECT_NE(option.shortName, "=");
    EXPECT_TRUE(optionNames.insert(std::string(option.longName)).second) << option.longName;
    if (!option.shortName.empty()) {
      EXPECT_TRUE(optionNames.insert(std::string(option.shortName)).second) << option.shortName;
    }
  }
  std::set<std::string> commandNames;
  std::size_t most = 0;
  for (const cli::commandNode* subcommand : command.subcommands) {
    EXPECT_EQ(subcommand->parent, &command);
    EXPECT_NE(subcommand->slot, nullptr);
    EXPECT_FALSE(subcommand->name.empty());
    // A token with a leading hyphen is read as an option, never as a name.
    EXPECT_NE(subcommand->name.front(), '-') << subcommand->name;
    EXPECT_TRUE(commandNames.insert(std::string(subcommand->name)).second) << subcommand->name;
    most = std::max(most, checkCommand(*subcommand));
  }
  return most + command.options.size();
}

TEST(programSchema, isWhatTheGrammarAndHelpWriterCanHandle) {
  const app::programSchema schema("p2f-cli");
  EXPECT_EQ(schema.root.parent, nullptr);
  EXPECT_EQ(schema.root.slot, nullptr);
  EXPECT_LE(checkCommand(schema.root), cli::maxSearchableOptions);
}

// Each binding reaches the field it names.
TEST(programSchema, bindsTheSubcommandAndTheOptionToTheirFields) {
  const app::programSchema schema("p2f-cli");
  app::cmdRoot root;
  cli::commandRecord& created = schema.p2f.slot(root);
  const app::cmdP2f* made = root.p2f.has_value() ? &*root.p2f : nullptr;
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(&created, made);
  EXPECT_FALSE(made->help);
  schema.p2fOptions[0].target(created) = true;
  EXPECT_TRUE(made->help);
}

}  // namespace
}  // namespace p2f::testing
