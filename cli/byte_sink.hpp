#pragma once

#include <cstddef>
#include <string_view>

namespace p2f::cli {

// A byte stream that the writers render onto. Bytes are gathered in a small
// fixed buffer and handed on by `emit` when the buffer is full or on `flush`,
// so an answer that fits the buffer leaves in a single piece. Nothing is kept
// past `flush`: the caller flushes once its answer is complete.
//
// A sink never fails: whatever becomes of the bytes after `emit` (a closed
// descriptor, a full disk) is the concern of the concrete sink, not of the
// text being rendered.
class byteSink {
 public:
  // Room for any help text or record line with a name of ordinary length;
  // a larger buffer only costs the process pages it never needs.
  static constexpr std::size_t capacity = 1024;

  constexpr byteSink() = default;
  byteSink(const byteSink&) = delete;
  byteSink& operator=(const byteSink&) = delete;

  void put(std::string_view bytes);
  void put(char byte) {
    if (used_ == capacity) {
      flush();
    }
    buffer_[used_++] = byte;
  }
  void putSpaces(std::size_t count);
  void flush();

 protected:
  ~byteSink() = default;
  // Receives the gathered bytes; never called with an empty piece.
  virtual void emit(std::string_view bytes) = 0;

 private:
  char buffer_[capacity]{};
  std::size_t used_ = 0;
};

}  // namespace p2f::cli
