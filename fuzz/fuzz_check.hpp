#pragma once

#include <cstdlib>

namespace p2f::fuzzing {

// A property every input must keep; libFuzzer reports the abort with the
// input that broke it.
inline void require(bool holds) {
  if (!holds) {
    std::abort();
  }
}

}  // namespace p2f::fuzzing
