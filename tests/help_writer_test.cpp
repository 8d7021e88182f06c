/*
 * Checks the help text, usage line and failure report by letting the writers fill a captured
 * stream and comparing the bytes. Some tests use the program's own schema and take the expected
 * text from the shared helpers. Others build command nodes by hand, which shows that the layout
 * depends on the node passed in and not on this program's commands. Nothing is parsed here:
 * failure messages are put together field by field.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "app/schema.hpp"
#include "cli/help_writer.hpp"
#include "tests/support/captured_stream.hpp"
#include "tests/support/expected_texts.hpp"

namespace p2f::testing {
namespace {

std::string helpText(const cli::commandNode& command) {
  capturedStream stream;
  cli::writeHelpText(stream.writer(), command);
  return stream.text();
}

// `message` has to be consistent by itself: for a processing error, `failure` holds the value part
// of `token`, as nothing here derives one from the other.
std::string failureReport(const cli::commandNode& command, const cli::failureMessage& message) {
  capturedStream stream;
  cli::writeFailureReport(stream.writer(), command, message);
  return stream.text();
}

TEST(helpText, ofTheRootCommand) {
  const app::programSchema schema("p2f-cli");
  EXPECT_EQ(helpText(schema.root), rootHelpText("p2f-cli"));
}

TEST(helpText, ofP2fListsBothHelpEntries) {
  const app::programSchema schema("p2f-cli");
  EXPECT_EQ(helpText(schema.p2f), p2fHelpText("p2f-cli"));
}

// The root command's name is written as it stands, whatever its bytes.
TEST(helpText, keepsOddRootNamesByteForByte) {
  // Percent signs would show a name used as a format string, and the bytes 0xff 0xfe, which are
  // not valid UTF-8, would show any decoding or replacement.
  for (const std::string name : {"my prog", "%s%v%%", "a\nb\tc\r", "\xff\xfe", "/", "."}) {
    const app::programSchema schema(name);
    EXPECT_EQ(helpText(schema.p2f), p2fHelpText(name)) << name;
    EXPECT_EQ(helpText(schema.root), rootHelpText(name)) << name;
  }
}

TEST(failureReport, isTheUsageLineThenOneErrorLine) {
  const app::programSchema schema("p2f-cli");
  EXPECT_EQ(
      failureReport(schema.root,
                    {.kind = cli::failureKind::invalidSubcommand, .token = "x", .failure = {}}),
      rootUsageLine("p2f-cli") + "error: invalid subcommand: x\n");
  // The same bytes appear twice: as part of the token they are written raw, with a real line feed,
  // while as the quoted value both the quote and the line feed are escaped.
  EXPECT_EQ(
      failureReport(
          schema.p2f,
          {.kind = cli::failureKind::errorProcessing, .token = "--help=\"\n", .failure = {"\"\n"}}),
      p2fUsageLine("p2f-cli") +
          "error: error processing --help=\"\n: booleanFromWord: parsing \"\\\"\\n\": invalid "
          "syntax\n");
  EXPECT_EQ(failureReport(
                schema.p2f,
                {.kind = cli::failureKind::tooManyPositionalArguments, .token = "", .failure = {}}),
            p2fUsageLine("p2f-cli") + "error: too many positional arguments at ''\n");
}

// A token that looks like a template is inserted, not expanded.
TEST(failureReport, insertsTokensUnexpanded) {
  const app::programSchema schema("p");
  EXPECT_EQ(
      failureReport(schema.root,
                    {.kind = cli::failureKind::unknownArgument, .token = "-%s%v", .failure = {}}),
      rootUsageLine("p") + "error: unknown argument -%s%v\n");
}

// The writers work from any schema: a command without subcommands has no
// command list, and a wide left part puts its help on the next line.
TEST(helpText, followsTheLayoutForAnySchema) {
  // Help starts after 25 columns. Two spaces, two hyphens and 18 bytes make 22, which leaves three
  // spaces; with 19 bytes only two would be left, so the help moves to a new line. An entry with
  // empty help ends after its names, without padding.
  const cli::optionDef options[] = {
      {.longName = "eighteen-bytes-lng", .shortName = {}, .help = "three spaces"},
      {.longName = "nineteen-bytes-long", .shortName = {}, .help = "next line"},
      {.longName = "quiet", .shortName = "q", .help = {}},
  };
  // The node's own `help` must not appear in its own help text, and the null `slot` shows that
  // writing help needs no place to store values. The built-in help entry is listed last although
  // no option declares it, and stays out of the usage line.
  const cli::commandNode root{.name = "tool",
                              .help = "never shown",
                              .parent = nullptr,
                              .options = options,
                              .subcommands = {},
                              .slot = nullptr};
  EXPECT_EQ(helpText(root),
            "Usage: tool [--eighteen-bytes-lng] [--nineteen-bytes-long] "
            "[--quiet]\n\nOptions:\n"
            "  --eighteen-bytes-lng   three spaces\n"
            "  --nineteen-bytes-long\n"
            "                         next line\n"
            "  --quiet, -q\n"
            "  --help, -h             display this help and exit\n");
}

// A command with nothing but a name and a parent.
cli::commandNode bareCommand(std::string_view name, const cli::commandNode* parent) {
  // Only the pointer to the parent is kept, so the parent must outlive the returned node.
  return {.name = name,
          .help = {},
          .parent = parent,
          .options = {},
          .subcommands = {},
          .slot = nullptr};
}

TEST(usageLine, namesEveryCommandFromTheRootDown) {
  // No node lists its subcommands, so the names can only be found by following `parent` upwards
  // from `bottom`, the reverse of the order in which they must be written.
  const cli::commandNode top = bareCommand("top", nullptr);
  const cli::commandNode middle = bareCommand("middle", &top);
  const cli::commandNode bottom = bareCommand("bottom", &middle);
  capturedStream stream;
  cli::writeUsageLine(stream.writer(), bottom);
  EXPECT_EQ(stream.text(), "Usage: top middle bottom\n");
}

}  // namespace
}  // namespace p2f::testing
