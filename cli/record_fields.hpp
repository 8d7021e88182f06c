#pragma once

#include "cli/command_node.hpp"
#include "cli/command_record.hpp"
#include "cli/fd_writer.hpp"

namespace p2f::cli {

// The fields of `record` that `command`'s options fill, in the order the
// options are declared, each as "true" or "false", one space between two.
// `record` is the record that selecting `command` created.
void writeRecordFields(fdWriter& out, const commandNode& command, commandRecord& record);

}  // namespace p2f::cli
