#pragma once

#include <cstddef>
#include <string_view>

namespace p2f::cli {

// The stream that answers are written onto: an open file descriptor with a
// small buffer in front of it. Bytes are gathered and written when the buffer
// is full or on `flush`, so an answer that fits the buffer leaves in a single
// write; a piece larger than the buffer goes out directly. The caller flushes
// once its answer is complete.
//
// Each write is carried through whole: after a short or interrupted write
// the rest follows, and on a descriptor that takes nothing for now (a full
// non-blocking pipe, a socket with a send timeout) it waits, asleep, until
// the descriptor takes more. A write into a pipe whose reader has gone ends
// the process by SIGPIPE with its default action, however the signal stood
// when the process started. Any other failure (a closed descriptor, a full
// disk, a file at its size limit) drops the rest of that piece unreported:
// neither the answer nor the exit status depend on whether anyone reads
// them. So does a wait that cannot be made asleep: where the kernel refuses
// the sleep between tries, the writer drops the piece rather than spin.
//
// It holds no pointer, so a writer in static storage needs no relocation.
class fdWriter {
 public:
  // Room for any help text or record line with a name of ordinary length;
  // a larger buffer only costs the process pages it never needs.
  static constexpr std::size_t capacity = 1024;

  explicit constexpr fdWriter(int descriptor) : descriptor_(descriptor) {}
  fdWriter(const fdWriter&) = delete;
  fdWriter& operator=(const fdWriter&) = delete;
  ~fdWriter() = default;

  void put(std::string_view bytes);
  void put(char byte) {
    if (used_ == capacity) {
      flush();
    }
    buffer_[used_++] = byte;
  }
  void putSpaces(std::size_t count);
  void flush();

 private:
  int descriptor_;
  std::size_t used_ = 0;
  char buffer_[capacity]{};
};

}  // namespace p2f::cli
