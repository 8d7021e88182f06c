#pragma once

#include <string>
#include <string_view>

#include "cli/byte_sink.hpp"

namespace p2f::testing {

// A sink that keeps what it receives, for comparing whole texts.
class stringSink final : public cli::byteSink {
 public:
  // Everything written so far, the buffer included.
  const std::string& text() {
    flush();
    return bytes_;
  }
  // How many pieces left the buffer; the bytes of one write arrive as one.
  [[nodiscard]] int emits() const { return emits_; }

 private:
  void emit(std::string_view bytes) override {
    bytes_.append(bytes);
    ++emits_;
  }

  std::string bytes_;
  int emits_ = 0;
};

}  // namespace p2f::testing
