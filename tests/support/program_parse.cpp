#include "tests/support/program_parse.hpp"

#include "cli/failure_message.hpp"
#include "cli/grammar.hpp"
#include "cli/record_fields.hpp"
#include "tests/support/captured_stream.hpp"
#include "tests/support/in_process_run.hpp"

namespace p2f::testing {

parsedLine parseProgramLine(const std::vector<std::string>& tokens) {
  const std::vector<const char*> pointers = pointersTo(tokens);
  const app::programSchema schema("prog");
  app::cmdRoot root;
  const cli::parseOutcome outcome = cli::parseCommandLine(schema.root, root, pointers);

  parsedLine line;
  line.kind = outcome.kind;
  if (outcome.kind == cli::outcomeKind::failed) {
    // One stream for all the messages of a test: a comparison over many
    // command lines then makes no descriptor for each.
    static capturedStream stream;
    stream.clear();
    cli::writeFailureMessage(stream.writer(), outcome.message);
    line.message = stream.text();
  }
  line.lastSelected = "other";
  if (outcome.lastSelected == &schema.p2f) {
    line.lastSelected = "p2f";
  } else if (outcome.lastSelected == &schema.root) {
    line.lastSelected = "root";
  }
  line.record = "absent";
  if (root.p2f.has_value()) {
    // Every field that p2f's options fill, as the record line shows them.
    static capturedStream fields;
    fields.clear();
    cli::writeRecordFields(fields.writer(), schema.p2f, *root.p2f);
    line.record = fields.text();
  }
  return line;
}

}  // namespace p2f::testing
