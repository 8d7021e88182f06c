/*
 * Loads each expected help text once, on first use, and derives the rest from it: a usage line is
 * cut from the text's start, and the root command's name is swapped in last.
 */
#include "tests/support/expected_texts.hpp"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string_view>

namespace p2f::testing {
namespace {

constexpr std::string_view writtenName = "p2f-cli";

std::string readExpected(const char* file) {
  const std::string path = std::string(P2F_EXPECTED_TEXTS_DIR) + "/" + file;
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string opening = "Usage: " + std::string(writtenName) + " ";
  // A file that did not open leaves the text empty. The opening is checked because named() cuts at
  // fixed positions and relies on it.
  if (!in.is_open() || !text.starts_with(opening)) {
    std::cerr << "expected texts: cannot read " << path << '\n';
    std::abort();
  }
  return text;
}

// The text as written for "p2f-cli", with the root command's name replaced.
std::string named(const std::string& text, const std::string& name) {
  // The name starts at 7 and is 7 long, so "Usage: p2f-cli p2f" with the name "x" becomes "Usage:
  // x p2f". Later mentions of the name stay as they are.
  const std::size_t nameAt = std::string_view("Usage: ").size();
  return text.substr(0, nameAt) + name + text.substr(nameAt + writtenName.size());
}

std::string firstLine(const std::string& text) {
  // Keeps the line feed. Without one, npos + 1 wraps to 0 and the result is empty.
  return text.substr(0, text.find('\n') + 1);
}

const std::string& rootHelp() {
  static const std::string text = readExpected("root_help.txt");
  return text;
}

const std::string& p2fHelp() {
  static const std::string text = readExpected("p2f_help.txt");
  return text;
}

}  // namespace

std::string rootUsageLine(const std::string& name) {
  return named(firstLine(rootHelp()), name);
}

std::string p2fUsageLine(const std::string& name) {
  return named(firstLine(p2fHelp()), name);
}

std::string rootHelpText(const std::string& name) {
  return named(rootHelp(), name);
}

std::string p2fHelpText(const std::string& name) {
  return named(p2fHelp(), name);
}

}  // namespace p2f::testing
