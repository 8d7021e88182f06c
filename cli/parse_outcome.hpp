#pragma once

#include <cstdint>
#include <string_view>

#include "cli/command_node.hpp"

namespace p2f::cli {

enum class outcomeKind : std::uint8_t { parsed, helpRequested, versionRequested, failed };

// Which fixed message template a failure uses.
enum class failureKind : std::uint8_t {
  invalidSubcommand,
  unknownArgument,
  errorProcessing,
  tooManyPositionalArguments,
};

// A failed boolean conversion; its text names the value that is no boolean
// word (see writeConversionFailure).
struct conversionFailure {
  std::string_view value;
};

// A failure message, kept as its template and what goes into it rather than as
// finished text: the token may be as long as the kernel allows, and the
// message is rendered straight onto the stream, so nothing is copied or
// allocated for it. The views point into the tokens that were parsed.
struct failureMessage {
  failureKind kind = failureKind::invalidSubcommand;
  // Replaces "%s": the token, unchanged.
  std::string_view token;
  // Replaces "%v" in the template of errorProcessing.
  conversionFailure failure;
};

// The result of parseCommandLine.
struct parseOutcome {
  outcomeKind kind = outcomeKind::parsed;
  // Meaningful only when kind is failed.
  failureMessage message;
  // The root command, unless a subcommand was selected before parsing stopped;
  // the help text or usage line of an answer is rendered for it.
  const commandNode* lastSelected = nullptr;
};

}  // namespace p2f::cli
