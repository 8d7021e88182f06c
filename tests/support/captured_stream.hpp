#pragma once

#include <string>

#include "cli/fd_writer.hpp"

namespace p2f::testing {

// A writer on a descriptor of the test's own, whose bytes are read back from
// it in process: the program's writer, not a stand-in, does the writing.
class capturedStream {
 public:
  enum class kind {
    // A memory file: holds any amount, read back whole.
    memoryFile,
    // A packet socket pair: each write arrives as one packet, so the writes
    // can be counted. Holds what one socket buffer takes.
    packets,
  };

  explicit capturedStream(kind what = kind::memoryFile);
  ~capturedStream();
  capturedStream(const capturedStream&) = delete;
  capturedStream& operator=(const capturedStream&) = delete;

  cli::fdWriter& writer() { return writer_; }
  // Everything written so far, the writer's buffer flushed first.
  std::string text();
  // Forgets everything written so far (of a memory file), so that one
  // stream serves many short captures without a descriptor for each.
  void clear();
  // How many writes text() found; only a packet pair counts them.
  [[nodiscard]] int writes() const { return writes_; }

 private:
  struct descriptors {
    int readEnd;
    int writeEnd;
  };
  static descriptors open(kind what);

  kind kind_;
  // One descriptor for a memory file, two for a packet pair.
  descriptors ends_;
  cli::fdWriter writer_;
  std::string received_;
  int writes_ = 0;
};

}  // namespace p2f::testing
