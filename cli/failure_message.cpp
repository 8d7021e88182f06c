#include "cli/failure_message.hpp"

#include <cassert>

#include "cli/quoted_text.hpp"

namespace p2f::cli {

// Each template is written as its literal pieces around what fills it, so
// the messages need no table of texts in the program's data.
void writeFailureMessage(fdWriter& out, const failureMessage& message) {
  switch (message.kind) {  // GCOVR_EXCL_BR_LINE impossible: every kind has its case below
    case failureKind::invalidSubcommand:
      out.put("invalid subcommand: ");
      out.put(message.token);
      return;
    case failureKind::unknownArgument:
      out.put("unknown argument ");
      out.put(message.token);
      return;
    case failureKind::errorProcessing:
      out.put("error processing ");
      out.put(message.token);
      out.put(": booleanFromWord: parsing ");
      writeQuoted(out, message.failure.value);
      out.put(": invalid syntax");
      return;
    case failureKind::tooManyPositionalArguments:
      out.put("too many positional arguments at '");
      out.put(message.token);
      out.put('\'');
      return;
  }
  assert(false && "every failure kind has a template");
}

}  // namespace p2f::cli
