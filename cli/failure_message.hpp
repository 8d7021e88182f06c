#pragma once

#include <string_view>

#include "cli/byte_sink.hpp"
#include "cli/parse_outcome.hpp"

namespace p2f::cli {

// The fixed template of a failure kind: one lower-case line, "%s" for the
// token and "%v" for the text of the nested conversion failure.
std::string_view messageTemplate(failureKind kind);

// The name that opens the text of a failed boolean conversion.
inline constexpr std::string_view conversionName = "booleanFromWord";

// Writes the message with its template filled in, without a line break.
void writeFailureMessage(byteSink& sink, const failureMessage& message);

// Writes the text of a failed boolean conversion: its name, ": parsing ", the
// value in double quotes with every byte that is not plainly printable
// escaped, then ": invalid syntax".
void writeConversionFailure(byteSink& sink, const conversionFailure& failure);

}  // namespace p2f::cli
