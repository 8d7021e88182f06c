#pragma once

#include "cli/fd_writer.hpp"
#include "cli/parse_outcome.hpp"

namespace p2f::cli {

// Writes the message of a failure, its kind's template filled in, without a
// line break. The templates, "%s" standing for the token unchanged and "%v"
// for the text of the failed boolean conversion:
//   invalidSubcommand           "invalid subcommand: %s"
//   unknownArgument             "unknown argument %s"
//   errorProcessing             "error processing %s: %v"
//   tooManyPositionalArguments  "too many positional arguments at '%s'"
// The conversion's text is "booleanFromWord: parsing ", the value in double
// quotes with every byte that is not plainly printable escaped (writeQuoted),
// then ": invalid syntax".
void writeFailureMessage(fdWriter& out, const failureMessage& message);

}  // namespace p2f::cli
