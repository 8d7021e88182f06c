/*
 * Gathers a stream of unknown length in one buffer, doubled from 4096 bytes whenever full, until
 * read reports the end.
 */
#include "completion/standard_input.hpp"

#include <unistd.h>

#include <cerrno>

namespace p2f::completion {

bool readToEnd(int descriptor, heapArray<char>& input, std::size_t& size) {
  size = 0;
  if (!input.resize(4096)) {
    return false;
  }
  for (;;) {
    // Room is made first, since a read of zero bytes would return 0 and pass for the end of input.
    if (size == input.size() && !input.resize(input.size() * 2)) {
      return false;
    }
    const ssize_t got = read(descriptor, input.data() + size, input.size() - size);
    if (got == 0) {
      return true;
    }
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    size += static_cast<std::size_t>(got);
  }
}

}  // namespace p2f::completion
