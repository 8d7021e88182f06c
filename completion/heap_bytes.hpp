#pragma once

#include <cassert>
#include <cstddef>
#include <cstdlib>

namespace p2f::completion {

// The block at `block` (null for none yet) resized to `count` elements of
// `size` bytes each; null when the heap has no room or the size is past
// counting, with the block as it was.
void* resizedBlock(void* block, std::size_t count, std::size_t size);

// A block of the heap that frees itself. The engine is linked with the C
// library alone, as the program is, so its memory comes from malloc and
// realloc; a block that cannot be had is null, and the engine then offers
// nothing.
template <class Element>
class heapArray {
 public:
  heapArray() = default;
  explicit heapArray(std::size_t count) { resize(count); }
  heapArray(const heapArray&) = delete;
  heapArray& operator=(const heapArray&) = delete;
  ~heapArray() { std::free(data_); }

  // Keeps what the block held, up to the smaller of the two sizes. False,
  // with the block as it was, when the heap has no room.
  bool resize(std::size_t count) {
    assert(count > 0 && "every block holds something");
    void* grown = resizedBlock(data_, count, sizeof(Element));
    if (grown == nullptr) {
      return false;
    }
    data_ = static_cast<Element*>(grown);
    size_ = count;
    return true;
  }

  [[nodiscard]] bool empty() const { return data_ == nullptr; }
  [[nodiscard]] std::size_t size() const { return size_; }
  Element* data() { return data_; }
  const Element* data() const { return data_; }
  Element& operator[](std::size_t at) { return data_[at]; }

 private:
  Element* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace p2f::completion
