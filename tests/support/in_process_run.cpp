/*
 * Runs the program inside the test process by handing it C string pointers and two capturing
 * writers, then collects both texts.
 */
#include "tests/support/in_process_run.hpp"

#include "app/entry.hpp"
#include "tests/support/captured_stream.hpp"

namespace p2f::testing {

std::vector<const char*> pointersTo(const std::vector<std::string>& arguments) {
  std::vector<const char*> pointers;
  pointers.reserve(arguments.size());
  for (const std::string& argument : arguments) {
    pointers.push_back(argument.c_str());
  }
  return pointers;
}

runResult runInProcess(const std::vector<std::string>& arguments) {
  capturedStream out;
  capturedStream err;
  runResult result;
  // The pointers refer to the caller's strings, and the temporary vector lives until the call
  // returns.
  result.status = app::runProgram(pointersTo(arguments), out.writer(), err.writer());
  result.out = out.text();
  result.err = err.text();
  return result;
}

}  // namespace p2f::testing
