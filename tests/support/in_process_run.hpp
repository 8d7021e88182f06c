#pragma once

#include <string>
#include <vector>

namespace p2f::testing {

// The argument vector's elements as the C strings the program takes; they
// point into `arguments`, which must outlive them.
std::vector<const char*> pointersTo(const std::vector<std::string>& arguments);

// What one run of the program gave, in process or as a child.
struct runResult {
  std::string out;
  std::string err;
  int status = -1;
};

// The whole program in process, its streams on memory files.
runResult runInProcess(const std::vector<std::string>& arguments);

}  // namespace p2f::testing
