#include "cli/failure_message.hpp"

#include <cassert>

#include "cli/quoted_text.hpp"

namespace p2f::cli {

std::string_view messageTemplate(failureKind kind) {
  switch (kind) {
    case failureKind::invalidSubcommand:
      return "invalid subcommand: %s";
    case failureKind::unknownArgument:
      return "unknown argument %s";
    case failureKind::errorProcessing:
      return "error processing %s: %v";
    case failureKind::tooManyPositionalArguments:
      return "too many positional arguments at '%s'";
  }
  assert(false && "every failure kind has a template");
  return {};
}

void writeFailureMessage(byteSink& sink, const failureMessage& message) {
  std::string_view text = messageTemplate(message.kind);
  std::size_t literalStart = 0;
  for (std::size_t at = 0; at + 1 < text.size(); ++at) {
    if (text[at] != '%' || (text[at + 1] != 's' && text[at + 1] != 'v')) {
      continue;
    }
    sink.put(std::string_view(text.data() + literalStart, at - literalStart));
    if (text[at + 1] == 's') {
      sink.put(message.token);
    } else {
      writeConversionFailure(sink, message.failure);
    }
    ++at;
    literalStart = at + 1;
  }
  sink.put(std::string_view(text.data() + literalStart, text.size() - literalStart));
}

void writeConversionFailure(byteSink& sink, const conversionFailure& failure) {
  sink.put(conversionName);
  sink.put(": parsing ");
  writeQuoted(sink, failure.value);
  sink.put(": invalid syntax");
}

}  // namespace p2f::cli
