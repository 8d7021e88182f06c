#pragma once

#include <cstddef>

#include "completion/heap_bytes.hpp"

namespace p2f::completion {

// Reads the descriptor to its end into `input`, which grows as it must;
// `size` is how many bytes came. False when it cannot be read to its end
// (no such descriptor, a read error) or the heap has no room for it.
bool readToEnd(int descriptor, heapArray<char>& input, std::size_t& size);

}  // namespace p2f::completion
