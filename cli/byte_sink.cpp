#include "cli/byte_sink.hpp"

#include <cstring>

namespace p2f::cli {

void byteSink::put(std::string_view bytes) {
  if (bytes.empty()) {
    return;
  }
  if (bytes.size() > capacity - used_) {
    flush();
    // A piece larger than the whole buffer goes out directly, unsplit and
    // uncopied, so a long token in a message costs one emit.
    if (bytes.size() >= capacity) {
      emit(bytes);
      return;
    }
  }
  std::memcpy(buffer_ + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

void byteSink::putSpaces(std::size_t count) {
  while (count > 0) {
    if (used_ == capacity) {
      flush();
    }
    std::size_t room = capacity - used_;
    std::size_t run = count < room ? count : room;
    std::memset(buffer_ + used_, ' ', run);
    used_ += run;
    count -= run;
  }
}

void byteSink::flush() {
  if (used_ > 0) {
    std::size_t pending = used_;
    used_ = 0;
    emit(std::string_view(buffer_, pending));
  }
}

}  // namespace p2f::cli
