/*
 * Backs a writer with a real descriptor and reads the bytes back in two ways: a memory file afresh
 * by position, a socket pair by draining its packets into what was received before.
 */
#include "tests/support/captured_stream.hpp"

#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace p2f::testing {

capturedStream::descriptors capturedStream::open(kind what) {
  if (what == kind::memoryFile) {
    const int file = ::memfd_create("captured", MFD_CLOEXEC);
    if (file < 0) {
      std::abort();
    }
    return {.readEnd = file, .writeEnd = file};
  }
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
    std::abort();
  }
  return {.readEnd = ends[0], .writeEnd = ends[1]};
}

capturedStream::capturedStream(kind what)
    : kind_(what), ends_(open(what)), writer_(ends_.writeEnd) {}

capturedStream::~capturedStream() {
  ::close(ends_.readEnd);
  if (ends_.writeEnd != ends_.readEnd) {
    ::close(ends_.writeEnd);
  }
}

void capturedStream::clear() {
  writer_.flush();
  // Truncating does not move the file offset, so it is set back as well; otherwise the next write
  // would leave a hole of zero bytes before it. A packet pair aborts here.
  if (kind_ != kind::memoryFile || ::ftruncate(ends_.writeEnd, 0) != 0 ||
      ::lseek(ends_.writeEnd, 0, SEEK_SET) != 0) {
    std::abort();
  }
  received_.clear();
}

std::string capturedStream::text() {
  writer_.flush();
  char chunk[65536];
  if (kind_ == kind::memoryFile) {
    // pread() leaves the shared offset alone, so writes after this call still append.
    received_.clear();
    for (off_t at = 0;;) {
      const ssize_t got = ::pread(ends_.readEnd, chunk, sizeof chunk, at);
      if (got <= 0) {
        break;
      }
      received_.append(chunk, static_cast<std::size_t>(got));
      at += got;
    }
    return received_;
  }
  for (;;) {
    // Without MSG_DONTWAIT the loop would block once the queued packets are taken.
    const ssize_t got = ::recv(ends_.readEnd, chunk, sizeof chunk, MSG_DONTWAIT);
    if (got <= 0) {
      break;
    }
    received_.append(chunk, static_cast<std::size_t>(got));
    ++writes_;
  }
  return received_;
}

}  // namespace p2f::testing
