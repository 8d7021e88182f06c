#include "app/schema.hpp"

#include "app/records.hpp"

namespace p2f::app {

programSchema::programSchema(std::string_view rootName)
    // The option's long name is its target field's name, `help`.
    : p2fOptions{{.longName = "help",
                  .shortName = "h",
                  .help = "Show help",
                  .isBoolean = true,
                  .target = cli::bindBoolean<&cmdP2f::help>()}},
      // The subcommand's name is its slot's name in cmdRoot, `p2f`.
      p2f{.name = "p2f",
          .help = "Command to execute.",
          .parent = &root,
          .options = p2fOptions,
          .subcommands = {},
          .slot = cli::bindSubcommand<&cmdRoot::p2f>()},
      rootSubcommands{&p2f},
      root{.name = rootName,
           .help = {},
           .parent = nullptr,
           .options = {},
           .subcommands = rootSubcommands,
           .slot = nullptr} {}

}  // namespace p2f::app
