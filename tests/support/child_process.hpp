#pragma once

#include <string>
#include <vector>

namespace p2f::testing {

// What one of the child's output descriptors is connected to.
enum class streamSetup {
  pipe,                   // a pipe that the parent reads to the end
  closed,                 // no descriptor at all
  deviceFull,             // /dev/full: every write fails with ENOSPC
  readerGone,             // a pipe whose read end was closed before the child started
  nonBlockingPipe,        // a pipe set to O_NONBLOCK, read slowly by the parent
  stalledPipe,            // a pipe set to O_NONBLOCK and full when the child starts;
                          // the parent drains it after stallMilliseconds
  stalledPipeReaderGoes,  // the same pipe, whose read end the parent closes
                          // after stallMilliseconds instead
};

// How SIGPIPE stands when the program starts.
enum class brokenPipeStart { defaultAction, ignored, blocked, pendingAndBlocked };

struct childRequest {
  std::string program;
  // The whole argument vector, the invocation path first.
  std::vector<std::string> arguments;
  streamSetup out = streamSetup::pipe;
  streamSetup err = streamSetup::pipe;
  brokenPipeStart brokenPipe = brokenPipeStart::defaultAction;
  // For the piped streams: how long the parent pauses between small reads.
  int slowReadMicroseconds = 0;
  // When not 0, the child's stack limit, which also bounds how large an
  // argument vector the kernel accepts (a quarter of it).
  unsigned long stackLimitBytes = 0;
  // For a stalled pipe: how long it stays full, or until its reader goes.
  int stallMilliseconds = 0;
  // Starts the child under RLIMIT_NOFILE 0, where poll() refuses even one
  // descriptor.
  bool noFileDescriptors = false;
  // When not 0, the size of each piped stream's pipe (at least a page).
  int pipeBytes = 0;
};

struct childResult {
  std::string out;
  std::string err;
  // The exit status, or -1 when the child was ended by a signal.
  int status = -1;
  // The signal that ended the child, or 0.
  int signal = 0;
  // The processor time, user and system, that the child used.
  double cpuSeconds = 0;
  // How often the child gave up the processor of its own accord: each wait
  // or sleep that blocked counts one.
  long wakeUps = 0;
  // From the start of reading (for a stalled pipe: the drain) to the last
  // byte that arrived.
  double readSeconds = 0;
  // Of that, how long the parent waited for the child to write more.
  double readerWaitSeconds = 0;
};

// Starts the program as a separate process and waits for it.
childResult runChild(const childRequest& request);

}  // namespace p2f::testing
