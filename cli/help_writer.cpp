#include "cli/help_writer.hpp"

#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "cli/failure_message.hpp"

namespace p2f::cli {
namespace {

// In a two-column entry the help part begins after exactly this many bytes.
constexpr std::size_t helpColumn = 25;

// Beyond this width the help part cannot keep at least three spaces from the
// left part on the same line.
constexpr std::size_t widestSharedLine = helpColumn - 3;

// Root first, so the names read as they are typed.
void writeCommandPath(fdWriter& out, const commandNode& command) {
  if (command.parent != nullptr) {
    writeCommandPath(out, *command.parent);
  }
  out.put(' ');
  out.put(command.name);
}

// Two spaces, the left part (given as pieces written one after another) and
// the help part starting at helpColumn; a left part too wide for that puts
// the help part on a line of its own, and an empty help part leaves the
// line with the left part alone.
void writeTwoColumnEntry(fdWriter& out, std::initializer_list<std::string_view> leftPart,
                         std::string_view helpPart) {
  out.put("  ");
  std::size_t width = 2;
  for (const std::string_view piece : leftPart) {
    out.put(piece);
    width += piece.size();
  }
  if (!helpPart.empty()) {
    if (width <= widestSharedLine) {
      out.putSpaces(helpColumn - width);
    } else {
      out.put('\n');
      out.putSpaces(helpColumn);
    }
    out.put(helpPart);
  }
  out.put('\n');
}

// An option as "--long, -s" beside its help text.
void writeOptionEntry(fdWriter& out, const optionDef& option) {
  if (option.shortName.empty()) {
    writeTwoColumnEntry(out, {"--", option.longName}, option.help);
  } else {
    writeTwoColumnEntry(out, {"--", option.longName, ", -", option.shortName}, option.help);
  }
}

}  // namespace

void writeUsageLine(fdWriter& out, const commandNode& command) {
  out.put("Usage:");
  writeCommandPath(out, command);
  // Every option is optional and boolean: brackets, the long form, no value.
  for (const optionDef& option : command.options) {
    out.put(" [--");
    out.put(option.longName);
    out.put(']');
  }
  if (!command.subcommands.empty()) {
    out.put(" <command> [<args>]");
  }
  out.put('\n');
}

void writeHelpText(fdWriter& out, const commandNode& command) {
  writeUsageLine(out, command);
  // The heading stands even without options of the command's own: the
  // built-in help entry is always listed beneath it.
  out.put("\nOptions:\n");
  for (const optionDef& option : command.options) {
    writeOptionEntry(out, option);
  }
  // The built-in help entry belongs to no command and never shows in a
  // usage line. It is made here, not kept in the program's data, where its
  // views would need relocating at start.
  const optionDef builtinHelpEntry{.longName = "help",
                                   .shortName = "h",
                                   .help = "display this help and exit",
                                   .isBoolean = true,
                                   .target = nullptr};
  writeOptionEntry(out, builtinHelpEntry);
  if (!command.subcommands.empty()) {
    out.put("\nCommands:\n");
    for (const commandNode* subcommand : command.subcommands) {
      writeTwoColumnEntry(out, {subcommand->name}, subcommand->help);
    }
  }
}

void writeFailureReport(fdWriter& out, const commandNode& command, const failureMessage& message) {
  writeUsageLine(out, command);
  out.put("error: ");
  writeFailureMessage(out, message);
  out.put('\n');
}

}  // namespace p2f::cli
