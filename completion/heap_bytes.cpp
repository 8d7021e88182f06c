/*
 * Grows or shrinks heapArray's storage through realloc.
 */
#include "completion/heap_bytes.hpp"

namespace p2f::completion {

void* resizedBlock(void* block, std::size_t count, std::size_t size) {
  // Dividing avoids the wrap that count * size could hide.
  if (count > static_cast<std::size_t>(-1) / size) {
    return nullptr;
  }
  return std::realloc(block, count * size);
}

}  // namespace p2f::completion
