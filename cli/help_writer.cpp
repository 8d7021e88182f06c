#include "cli/help_writer.hpp"

#include "cli/failure_message.hpp"

namespace p2f::cli {
namespace {

// Root first, so the names read as they are typed.
void writeCommandPath(byteSink& sink, const commandNode& command) {
  if (command.parent != nullptr) {
    writeCommandPath(sink, *command.parent);
  }
  sink.put(' ');
  sink.put(command.name);
}

// Beyond this width the help part cannot keep at least three spaces from the
// left part on the same line.
constexpr std::size_t widestSharedLine = helpColumn - 3;

}  // namespace

void writeUsageLine(byteSink& sink, const commandNode& command) {
  sink.put("Usage:");
  writeCommandPath(sink, command);
  // Every option is optional and boolean: brackets, the long form, no value.
  for (const optionDef& option : command.options) {
    sink.put(" [--");
    sink.put(option.longName);
    sink.put(']');
  }
  if (!command.subcommands.empty()) {
    sink.put(" <command> [<args>]");
  }
  sink.put('\n');
}

void writeHelpText(byteSink& sink, const commandNode& command) {
  writeUsageLine(sink, command);
  // The heading stands even without options of the command's own: the
  // built-in help entry is always listed beneath it.
  sink.put("\nOptions:\n");
  for (const optionDef& option : command.options) {
    writeOptionEntry(sink, option);
  }
  writeOptionEntry(sink, builtinHelpEntry);
  if (!command.subcommands.empty()) {
    sink.put("\nCommands:\n");
    for (const commandNode* subcommand : command.subcommands) {
      writeTwoColumnEntry(sink, {subcommand->name}, subcommand->help);
    }
  }
}

void writeFailureReport(byteSink& sink, const commandNode& command, const failureMessage& message) {
  writeUsageLine(sink, command);
  sink.put("error: ");
  writeFailureMessage(sink, message);
  sink.put('\n');
}

void writeOptionEntry(byteSink& sink, const optionDef& option) {
  if (option.shortName.empty()) {
    writeTwoColumnEntry(sink, {"--", option.longName}, option.help);
  } else {
    writeTwoColumnEntry(sink, {"--", option.longName, ", -", option.shortName}, option.help);
  }
}

void writeTwoColumnEntry(byteSink& sink, std::initializer_list<std::string_view> leftPart,
                         std::string_view helpPart) {
  sink.put("  ");
  std::size_t width = 2;
  for (const std::string_view piece : leftPart) {
    sink.put(piece);
    width += piece.size();
  }
  if (!helpPart.empty()) {
    if (width <= widestSharedLine) {
      sink.putSpaces(helpColumn - width);
    } else {
      sink.put('\n');
      sink.putSpaces(helpColumn);
    }
    sink.put(helpPart);
  }
  sink.put('\n');
}

}  // namespace p2f::cli
