/*
 * Reads the table of expected outcomes once and serves its rows by name or by run. Each line is
 * split at tabs, help and usage placeholders in the answer are filled in from the expected texts,
 * and escapes are resolved last. Any lookup that finds nothing ends the process, so a mistyped
 * name cannot pass as an empty result.
 */
#include "tests/support/outcome_table.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string_view>

#include "tests/support/expected_texts.hpp"

namespace p2f::testing {
namespace {

[[noreturn]] void unreadable(const std::string& what) {
  std::cerr << "outcome table: " << what << '\n';
  std::abort();
}

void replaceAll(std::string& text, std::string_view from, const std::string& to) {
  // The search goes on behind the inserted text, so a replacement that contains the pattern is not
  // replaced again.
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// \n as a line feed, \\ as a backslash, {long} as the long token.
std::string unescaped(std::string field) {
  // 25000 times four letters makes a token of 100000 bytes, built once.
  static const std::string longToken = [] {
    std::string token;
    for (int i = 0; i < 25000; ++i) {
      token += "long";
    }
    return token;
  }();
  replaceAll(field, "{long}", longToken);
  std::string text;
  // Escapes are taken in pairs from the left, so two backslashes and an "n" give one backslash and
  // the letter, not a line feed.
  for (std::size_t at = 0; at < field.size(); ++at) {
    if (field[at] != '\\') {
      text += field[at];
    } else if (at + 1 < field.size() && field[at + 1] == 'n') {
      text += '\n';
      ++at;
    } else if (at + 1 < field.size() && field[at + 1] == '\\') {
      text += '\\';
      ++at;
    } else {
      unreadable("an unknown escape in " + field);
    }
  }
  return text;
}

std::vector<std::string> fieldsOf(const std::string& line, char separator) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  // Empty fields between separators are kept, but getline() yields none after a final separator:
  // "a,,b" has three fields, "a," only one. An empty last argument thus needs a tab after it.
  for (std::string field; std::getline(in, field, separator);) {
    fields.push_back(field);
  }
  return fields;
}

std::vector<outcomeRow> readTable() {
  const std::string path = std::string(P2F_EXPECTED_TEXTS_DIR) + "/outcomes.tsv";
  std::ifstream in(path);
  if (!in.is_open()) {
    unreadable("cannot read " + path);
  }
  std::vector<outcomeRow> rows;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') {
      continue;
    }
    const std::vector<std::string> fields = fieldsOf(line, '\t');
    // The fields are name, runs, stream, status and answer, then any number of arguments. Stream 1
    // is the output and 2 the error text; the other one stays empty.
    if (fields.size() < 5 || (fields[2] != "1" && fields[2] != "2")) {
      unreadable("a malformed line: " + line);
    }
    std::string answer = fields[4];
    replaceAll(answer, "{root help}", rootHelpText("p2f-cli"));
    replaceAll(answer, "{p2f help}", p2fHelpText("p2f-cli"));
    replaceAll(answer, "{root usage}", rootUsageLine("p2f-cli"));
    replaceAll(answer, "{p2f usage}", p2fUsageLine("p2f-cli"));
    outcomeRow row;
    row.name = fields[0];
    // A row with "-" belongs to no run and is reached by its name only.
    if (fields[1] != "-") {
      row.runs = fieldsOf(fields[1], ',');
    }
    for (std::size_t at = 5; at < fields.size(); ++at) {
      row.arguments.push_back(unescaped(fields[at]));
    }
    (fields[2] == "1" ? row.out : row.err) = unescaped(answer);
    row.status = std::stoi(fields[3]);
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

const std::vector<outcomeRow>& outcomeTable() {
  static const std::vector<outcomeRow> rows = readTable();
  return rows;
}

// The reference points into the static table and stays valid. Of rows with the same name, the
// first is found.
const outcomeRow& outcomeNamed(std::string_view name) {
  for (const outcomeRow& row : outcomeTable()) {
    if (row.name == name) {
      return row;
    }
  }
  unreadable("no row named " + std::string(name));
}

std::vector<outcomeRow> outcomesOf(std::string_view run) {
  std::vector<outcomeRow> rows;
  for (const outcomeRow& row : outcomeTable()) {
    if (std::ranges::find(row.runs, run) != row.runs.end()) {
      rows.push_back(row);
    }
  }
  // A test that loops over no rows would check nothing and still pass.
  if (rows.empty()) {
    unreadable("no row for the run " + std::string(run));
  }
  return rows;
}

}  // namespace p2f::testing
