// Prints the words of the program's command line as its schema and grammar
// hold them, for the checks that draw command lines and the fuzzers'
// dictionaries: a command or option added to the schema is then drawn and
// fuzzed with no edit of theirs.
//
// Usage: p2f-schema-words tokens       one token a line: every subcommand,
//                                      every built-in request, and every
//                                      option name behind one to three
//                                      hyphens, alone, with "=" and with
//                                      "=" and each boolean word
//        p2f-schema-words dictionary   the same words as libFuzzer
//                                      dictionary entries, a token that
//                                      starts an argument led by its NUL
#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/schema.hpp"
#include "cli/grammar_words.hpp"

namespace {

using p2f::cli::commandNode;

struct words {
  std::vector<std::string> commands;
  std::vector<std::string> optionNames;
};

void collect(const commandNode& command, words& into) {
  for (const p2f::cli::optionDef& option : command.options) {
    into.optionNames.emplace_back(option.longName);
    if (!option.shortName.empty()) {
      into.optionNames.emplace_back(option.shortName);
    }
  }
  for (const commandNode* subcommand : command.subcommands) {
    into.commands.emplace_back(subcommand->name);
    collect(*subcommand, into);
  }
}

std::vector<std::string> values() {
  std::vector<std::string> all;
  for (const auto& word : p2f::cli::trueWords) {
    all.emplace_back(word.view());
  }
  for (const auto& word : p2f::cli::falseWords) {
    all.emplace_back(word.view());
  }
  return all;
}

std::vector<std::string> builtins() {
  std::vector<std::string> all;
  for (const p2f::cli::builtinToken& builtin : p2f::cli::builtinTokens) {
    all.push_back(std::string(builtin.hyphens, '-') + std::string(builtin.name.view()));
  }
  return all;
}

// Each word once, in the order first met: a word that two names or
// requests share (the option --help and the request --help) is drawn no
// more often than another.
bool firstTime(const std::string& word) {
  static std::set<std::string> printed;
  return printed.insert(word).second;
}

void printToken(const std::string& token) {
  if (firstTime(token)) {
    std::puts(token.c_str());
  }
}

// A dictionary entry: the bytes in double quotes, with anything but
// printable ASCII, a quote or a backslash as \xHH.
void printEntry(const std::string& bytes) {
  if (!firstTime(bytes)) {
    return;
  }
  std::string entry = "\"";
  for (const char byte : bytes) {
    const auto code = static_cast<unsigned char>(byte);
    if (code < 0x20 || code > 0x7e || byte == '"' || byte == '\\') {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", code);
      entry += escaped;
    } else {
      entry += byte;
    }
  }
  entry += '"';
  std::puts(entry.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc == 2 ? argv[1] : "";
  if (mode != "tokens" && mode != "dictionary") {
    std::fputs("usage: p2f-schema-words tokens|dictionary\n", stderr);
    return 2;
  }
  const p2f::app::programSchema schema("p2f-cli");
  words found;
  collect(schema.root, found);
  const std::vector<std::string> booleans = values();

  if (mode == "tokens") {
    for (const std::string& command : found.commands) {
      printToken(command);
    }
    for (const std::string& builtin : builtins()) {
      printToken(builtin);
    }
    for (const std::string& name : found.optionNames) {
      for (std::string hyphens = "-"; hyphens.size() <= 3; hyphens += '-') {
        const std::string token = hyphens + name;
        const std::string withValue = token + "=";
        printToken(token);
        printToken(withValue);
        for (const std::string& value : booleans) {
          printToken(withValue + value);
        }
      }
    }
    return 0;
  }
  // An argument starts behind the NUL that ends the one before it.
  const std::string start(1, '\0');
  for (const std::string& command : found.commands) {
    printEntry(start + command);
  }
  for (const std::string& builtin : builtins()) {
    printEntry(start + builtin);
  }
  for (const std::string& name : found.optionNames) {
    printEntry(name);
    for (const std::string_view hyphens : {"-", "--"}) {
      std::string token(hyphens);
      token += name;
      printEntry(start + token);
      printEntry(token + "=");
    }
  }
  for (const std::string& value : booleans) {
    printEntry(value);
  }
  return 0;
}
