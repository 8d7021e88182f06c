#pragma once

#include <cassert>
#include <cstddef>
#include <string_view>

namespace p2f::completion {

// The `count` bytes of `text` from `from` on (all of them to its end by
// default), which the caller knows to lie within it. string_view's substr
// checks again, and where it found them outside would reach for the C++
// library's own abort, which the engine, linked with the C library alone,
// does not carry.
constexpr std::string_view slice(std::string_view text, std::size_t from,
                                 std::size_t count = std::string_view::npos) {
  assert(from <= text.size() && "a slice begins within its text");
  const std::size_t left = text.size() - from;
  return {text.data() + from, count < left ? count : left};
}

}  // namespace p2f::completion
