/*
 * Parses a token list against the test schema, writes the fields of the resulting p2f record to a
 * captured stream and compares the bytes with literal text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/grammar.hpp"
#include "cli/record_fields.hpp"
#include "tests/support/captured_stream.hpp"
#include "tests/support/in_process_run.hpp"
#include "tests/support/test_schema.hpp"

namespace p2f::testing {
namespace {

// The fields of the test schema's p2f record after parsing `tokens`.
std::string fieldsAfter(const std::vector<std::string>& tokens) {
  // The schema is shared by all calls, while the record is new each time, so no flag carries over.
  static const testSchema schema;
  testRoot record;
  const std::vector<const char*> pointers = pointersTo(tokens);
  EXPECT_EQ(cli::parseCommandLine(schema.root, record, pointers).kind, cli::outcomeKind::parsed);
  // A failed expectation above does not stop the function, so this check keeps the dereference
  // below from reaching an empty optional.
  if (!record.p2f.has_value()) {
    ADD_FAILURE() << "p2f was not selected";
    return {};
  }
  capturedStream out;
  cli::writeRecordFields(out.writer(), schema.p2f, *record.p2f);
  return out.text();
}

TEST(recordFields, eachOptionsFieldInDeclarationOrderOneSpaceBetween) {
  EXPECT_EQ(fieldsAfter({"p2f"}), "false false");
  // The short flag alone sets the second field, so help comes before verbose.
  EXPECT_EQ(fieldsAfter({"p2f", "-v"}), "false true");
  EXPECT_EQ(fieldsAfter({"p2f", "--help=1"}), "true false");
  EXPECT_EQ(fieldsAfter({"p2f", "--verbose", "-h=T"}), "true true");
}

TEST(recordFields, aCommandWithoutOptionsHasNone) {
  const cli::commandNode bare = rootOf({});
  testRoot record;
  capturedStream out;
  cli::writeRecordFields(out.writer(), bare, record);
  EXPECT_EQ(out.text(), "");
}

}  // namespace
}  // namespace p2f::testing
