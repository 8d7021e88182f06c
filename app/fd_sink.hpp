#pragma once

#include <string_view>

#include "cli/byte_sink.hpp"

namespace p2f::app {

// A sink on an open file descriptor. Every emitted piece is written whole:
// after a short write or an interrupted one the rest follows, and on a
// descriptor that was left non-blocking it waits until the descriptor takes
// more. Any other failure drops the rest of that piece unreported, since the
// answer and the exit status do not depend on whether anyone reads them.
class fdSink final : public cli::byteSink {
 public:
  explicit constexpr fdSink(int descriptor) : descriptor_(descriptor) {}

 private:
  void emit(std::string_view bytes) override;

  int descriptor_;
};

}  // namespace p2f::app
