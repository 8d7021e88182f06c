#include "cli/record_fields.hpp"

#include <cassert>
#include <string_view>

namespace p2f::cli {

void writeRecordFields(fdWriter& out, const commandNode& command, commandRecord& record) {
  std::string_view separator;
  for (const optionDef& option : command.options) {
    assert(option.target != nullptr && "a declared option has a target field");
    out.put(separator);
    out.put(option.target(record) ? std::string_view("true") : std::string_view("false"));
    separator = " ";
  }
}

}  // namespace p2f::cli
