#include "app/fd_sink.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace p2f::app {
namespace {

// Waits until the descriptor can take more bytes, or reports that it never
// will. A reader that has gone shows as writable: the next write then raises
// the broken-pipe signal.
bool waitUntilWritable(int descriptor) {
  pollfd request{.fd = descriptor, .events = POLLOUT, .revents = 0};
  for (;;) {
    const int ready = ::poll(&request, 1, -1);
    if (ready > 0) {
      return (request.revents & POLLNVAL) == 0;
    }
    if (ready < 0 && errno != EINTR) {
      return false;
    }
  }
}

}  // namespace

void fdSink::emit(std::string_view bytes) {
  const char* next = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(descriptor_, next, left);
    if (written > 0) {
      next += written;
      left -= static_cast<std::size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
        waitUntilWritable(descriptor_)) {
      continue;
    }
    return;
  }
}

}  // namespace p2f::app
