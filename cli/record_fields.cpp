#include "cli/record_fields.hpp"

#include <cassert>
#include <string_view>

namespace p2f::cli {

void writeRecordFields(fdWriter& out, const commandNode& command, commandRecord& record) {
  bool first = true;
  for (const optionDef& option : command.options) {
    assert(option.target != nullptr && "a declared option has a target field");
    if (!first) {
      out.put(' ');
    }
    first = false;
    // Byte by byte: a few bytes into the buffer cost less than a call that
    // copies them.
    for (const char byte :
         option.target(record) ? std::string_view("true") : std::string_view("false")) {
      out.put(byte);
    }
  }
}

}  // namespace p2f::cli
