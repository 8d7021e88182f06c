#include "cli/fd_writer.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <utility>

namespace p2f::cli {
namespace {

// A write into a pipe whose reader has gone failed with EPIPE instead of
// ending the process, so SIGPIPE was ignored or blocked when the process
// started. It is set back to its default action and raised; the process
// ends here unless the kernel refuses the calls.
[[gnu::cold]] void endByBrokenPipe() {
  struct sigaction action = {};
  sigemptyset(&action.sa_mask);
  // Ignoring the signal discards one that is pending, which would otherwise
  // arrive the moment it is unblocked: the raise below is the one to end by.
  action.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &action, nullptr);
  action.sa_handler = SIG_DFL;
  sigaction(SIGPIPE, &action, nullptr);
  sigset_t brokenPipe;
  sigemptyset(&brokenPipe);
  sigaddset(&brokenPipe, SIGPIPE);
  sigprocmask(SIG_UNBLOCK, &brokenPipe, nullptr);
  raise(SIGPIPE);
}

// The pause between attempts on a descriptor that keeps taking nothing
// although it was said to have room, or whose room cannot be asked for, or
// whose writes keep being interrupted: it doubles from a tenth of a
// millisecond up to ten, so a long stall costs a few hundred wake-ups and a
// drained reader waits at most that long. It says whether it slept: a sleep
// that the kernel refuses (it fails for no other reason) leaves the writer
// no way to wait that does not spin.
class backOff {
 public:
  [[nodiscard]] bool pause() {
    timespec span{.tv_sec = 0, .tv_nsec = nanoseconds_};
    nanoseconds_ = nanoseconds_ < longest / 2 ? nanoseconds_ * 2 : longest;
    if (nanosleep(&span, &span) == 0) {
      return true;
    }
    // A signal cut the sleep short: the rest of it is slept once more.
    return errno == EINTR && nanosleep(&span, &span) == 0;
  }
  void reset() { nanoseconds_ = first; }

 private:
  static constexpr long first = 100'000;
  static constexpr long longest = 10'000'000;
  long nanoseconds_ = first;
};

enum class room : std::uint8_t { promised, unknown, never };

// Waits until the descriptor says it can take more bytes. poll() can fail on
// its own account (under RLIMIT_NOFILE 0 it refuses even one descriptor, and
// it can run out of memory), which says nothing about the descriptor: the
// caller then waits by sleeping instead. An interrupted wait says nothing
// either, and is not repeated: the write is tried again, after the same
// pause, so a wait that keeps being interrupted still finds the room a
// reader has made. A reader that has gone shows as room: the next write
// fails with EPIPE or raises the signal.
room waitForRoom(int descriptor) {
  pollfd request{.fd = descriptor, .events = POLLOUT, .revents = 0};
  if (::poll(&request, 1, -1) > 0) {
    return (request.revents & POLLNVAL) != 0 ? room::never : room::promised;
  }
  return room::unknown;
}

void writeWhole(int descriptor, const char* next, std::size_t left) {
  backOff wait;
  bool roomPromised = false;
  bool interrupted = false;
  bool brokenPipeMet = false;
  while (left > 0) {
    const ssize_t written = ::write(descriptor, next, left);
    if (written > 0) {
      // A count beyond what was asked for leaves nothing to go on.
      if (std::cmp_greater(written, left)) {
        return;
      }
      next += written;
      left -= static_cast<std::size_t>(written);
      wait.reset();
      roomPromised = false;
      interrupted = false;
      continue;
    }
    if (written == 0) {
      return;
    }
    if (errno == EINTR) {
      // One interruption is tried again at once; interruptions that keep
      // coming wait on the pause, as a write that takes nothing does, so
      // that they never have the loop spin.
      if (interrupted && !wait.pause()) {
        return;
      }
      interrupted = true;
      continue;
    }
    if (errno == EPIPE) {
      // Once the signal's default action is back, the kernel delivers it
      // on the next write into the pipe: trying this one again ends the
      // process whether or not the raise was refused, so the end does not
      // depend on how many writes the answer takes. If the action could
      // not be restored, the piece is dropped.
      if (brokenPipeMet) {
        return;
      }
      brokenPipeMet = true;
      endByBrokenPipe();
      continue;
    }
    // A descriptor that takes nothing for now says EAGAIN, which is also
    // EWOULDBLOCK on every architecture Linux runs on.
    static_assert(EAGAIN == EWOULDBLOCK, "one error for a descriptor that takes nothing for now");
    if (errno != EAGAIN) {
      return;
    }
    // A descriptor that said it had room and still took nothing would have
    // the loop spin at full speed; so does one whose room cannot be asked
    // for. Where the pause cannot sleep either, the piece is dropped.
    if (roomPromised && !wait.pause()) {
      return;
    }
    switch (waitForRoom(descriptor)) {  // GCOVR_EXCL_BR_LINE impossible: it gives one of these
      case room::promised:
        roomPromised = true;
        break;
      case room::unknown:
        if (!wait.pause()) {
          return;
        }
        roomPromised = false;
        break;
      case room::never:
        return;
    }
  }
}

}  // namespace

void fdWriter::put(std::string_view bytes) {
  if (bytes.empty()) {
    return;
  }
  if (bytes.size() > capacity - used_) {
    flush();
    // A piece larger than the whole buffer goes out directly, unsplit and
    // uncopied, so a long token in a message costs one write.
    if (bytes.size() >= capacity) {
      writeWhole(descriptor_, bytes.data(), bytes.size());
      return;
    }
  }
  std::memcpy(buffer_ + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

void fdWriter::putSpaces(std::size_t count) {
  while (count > 0) {
    if (used_ == capacity) {
      flush();
    }
    const std::size_t room = capacity - used_;
    const std::size_t run = count < room ? count : room;
    std::memset(buffer_ + used_, ' ', run);
    used_ += run;
    count -= run;
  }
}

void fdWriter::flush() {
  if (used_ > 0) {
    const std::size_t pending = used_;
    used_ = 0;
    writeWhole(descriptor_, buffer_, pending);
  }
}

}  // namespace p2f::cli
