/*
 * Loads the expected outcomes from the expanded files on first use and serves them by name or by
 * run. Each index line yields one row, whose name leads to its own arguments and answer files. A
 * file that cannot be opened, an index line without four fields or a lookup that matches nothing
 * aborts the process.
 */
#include "tests/support/outcome_table.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string_view>

namespace p2f::testing {
namespace {

[[noreturn]] void unreadable(const std::string& what) {
  std::cerr << "outcome table: " << what << '\n';
  std::abort();
}

// A file of the table's expansion (cmake/outcome-table.cmake), whole.
std::string expanded(const std::string& file) {
  const std::string path = std::string(P2F_OUTCOMES_DIR) + "/" + file;
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) {
    unreadable("cannot read " + path);
  }
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Empty fields between separators are kept, but a final separator adds none: "a,,b," gives "a", ""
// and "b", and empty text gives no fields.
std::vector<std::string> fieldsOf(const std::string& text, char separator) {
  std::vector<std::string> fields;
  std::istringstream in(text);
  for (std::string field; std::getline(in, field, separator);) {
    fields.push_back(field);
  }
  return fields;
}

std::vector<outcomeRow> readTable() {
  std::vector<outcomeRow> rows;
  for (const std::string& line : fieldsOf(expanded("index"), '\n')) {
    const std::vector<std::string> fields = fieldsOf(line, '\t');
    if (fields.size() != 4) {
      unreadable("a malformed line of the index: " + line);
    }
    outcomeRow row;
    row.name = fields[0];
    // A lone hyphen means no runs, so outcomesOf() does not return such a row.
    if (fields[1] != "-") {
      row.runs = fieldsOf(fields[1], ',');
    }
    // Splitting at NUL lets an argument contain spaces, tabs or newlines.
    row.arguments = fieldsOf(expanded(row.name + ".arguments"), '\0');
    (fields[2] == "1" ? row.out : row.err) = expanded(row.name + ".answer");
    row.status = std::stoi(fields[3]);
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

const std::vector<outcomeRow>& outcomeTable() {
  // Read once; references into it stay valid until the program's static objects are destroyed.
  static const std::vector<outcomeRow> rows = readTable();
  return rows;
}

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
  if (rows.empty()) {
    unreadable("no row for the run " + std::string(run));
  }
  return rows;
}

}  // namespace p2f::testing
