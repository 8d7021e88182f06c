#include "app/entry.hpp"

#include <string_view>

#include "app/invocation_name.hpp"
#include "app/records.hpp"
#include "app/schema.hpp"
#include "cli/grammar.hpp"
#include "cli/help_writer.hpp"
#include "cli/record_fields.hpp"

namespace p2f::app {
namespace {

// The version text is empty, so the version line is a line break alone.
constexpr std::string_view versionText;

// "<nil>" when no subcommand was selected, else the record of p2f, its
// fields as its options declare them, in curly braces behind an ampersand
// ("&{true}"); then a line break.
void writeRecordLine(cli::fdWriter& out, const programSchema& schema, cmdRoot& root) {
  if (!root.p2f.has_value()) {
    out.put("<nil>\n");
    return;
  }
  out.put('&');
  out.put('{');
  cli::writeRecordFields(out, schema.p2f, *root.p2f);
  out.put('}');
  out.put('\n');
}

}  // namespace

int runProgram(std::span<const char* const> arguments, cli::fdWriter& out, cli::fdWriter& err) {
  cmdRoot root;
  // Without an invocation path there are no tokens either, and the outcome is
  // parsed: the root command's name is never shown, so it needs none.
  const std::string_view rootName =
      arguments.empty() ? std::string_view{} : commandNameFromPath(arguments[0]);
  const programSchema schema(rootName);
  const cli::tokenList tokens = arguments.empty() ? arguments : arguments.subspan(1);

  const cli::parseOutcome outcome = cli::parseCommandLine(schema.root, root, tokens);
  switch (outcome.kind) {  // GCOVR_EXCL_BR_LINE impossible: the grammar gives one of these kinds
    case cli::outcomeKind::helpRequested:
      cli::writeHelpText(out, *outcome.lastSelected);
      out.flush();
      return exitSuccess;
    case cli::outcomeKind::versionRequested:
      out.put(versionText);
      out.put('\n');
      out.flush();
      return exitSuccess;
    case cli::outcomeKind::failed:
      cli::writeFailureReport(err, *outcome.lastSelected, outcome.message);
      err.flush();
      return exitCommandLineFailure;
    case cli::outcomeKind::parsed:
      break;
  }
  // The whole line leaves in one write.
  writeRecordLine(out, schema, root);
  out.flush();
  return exitSuccess;
}

}  // namespace p2f::app
