#pragma once

#include <string>
#include <vector>

#include "app/entry.hpp"
#include "tests/support/string_sink.hpp"

namespace p2f::testing {

// The argument vector's elements as the C strings the program takes; they
// point into `arguments`, which must outlive them.
inline std::vector<const char*> pointersTo(const std::vector<std::string>& arguments) {
  std::vector<const char*> pointers;
  pointers.reserve(arguments.size());
  for (const std::string& argument : arguments) {
    pointers.push_back(argument.c_str());
  }
  return pointers;
}

// What one in-process run of the program gave.
struct runResult {
  std::string out;
  std::string err;
  int status = -1;
  // How many writes standard output received.
  int outWrites = 0;
};

inline runResult runInProcess(const std::vector<std::string>& arguments) {
  stringSink out;
  stringSink err;
  runResult result;
  result.status = app::runProgram(pointersTo(arguments), out, err);
  result.out = out.text();
  result.err = err.text();
  result.outWrites = out.emits();
  return result;
}

}  // namespace p2f::testing
