#pragma once

#include <optional>

#include "cli/command_record.hpp"

namespace p2f::app {

// The record of the subcommand p2f.
struct cmdP2f : cli::commandRecord {
  bool help = false;
};

// The root record. `p2f` is absent until the subcommand is selected; the
// record it then holds is owned here.
struct cmdRoot : cli::commandRecord {
  std::optional<cmdP2f> p2f;
};

}  // namespace p2f::app
