/*
 * Runs a program in a forked child whose standard output and error are wired as the request asks,
 * and gathers what it wrote, how it ended and what it cost. runChild() prepares both streams
 * before the fork; the child then sets up its descriptors, signals and limits and calls exec. The
 * parent closes its copies of the child's ends, waits out a stall, reads both streams to their end
 * and only then reaps the child. That order matters: a child blocked on a full pipe could not exit
 * if it were waited for first.
 */
#include "tests/support/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>

namespace p2f::testing {
namespace {

struct endPoints {
  int childEnd = -1;   // becomes the child's descriptor; -1 for none
  int parentEnd = -1;  // what the parent reads; -1 for none
  // How many bytes fill a stalled pipe ahead of what the child writes.
  std::size_t filler = 0;
};

// Writes into the non-blocking end until the pipe takes no more.
std::size_t fill(int writeEnd) {
  const std::string block(4096, '#');
  std::size_t filled = 0;
  // A pipe that holds 8192 bytes takes two blocks, the third write fails, and 8192 is returned.
  for (;;) {
    const ssize_t put = ::write(writeEnd, block.data(), block.size());
    if (put <= 0) {
      return filled;
    }
    filled += static_cast<std::size_t>(put);
  }
}

endPoints prepare(streamSetup setup, int pipeBytes) {
  int ends[2] = {-1, -1};
  switch (setup) {
    case streamSetup::pipe:
    case streamSetup::nonBlockingPipe:
    case streamSetup::stalledPipe:
    case streamSetup::stalledPipeReaderGoes:
      if (::pipe2(ends, O_CLOEXEC) != 0) {
        std::abort();
      }
      if (pipeBytes != 0 && ::fcntl(ends[1], F_SETPIPE_SZ, pipeBytes) < 0) {
        std::abort();
      }
      // The flag goes on the write end alone, so the parent's reads still block. It must be set
      // before fill(), whose last write would otherwise wait forever.
      if (setup != streamSetup::pipe) {
        ::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) | O_NONBLOCK);
      }
      return {.childEnd = ends[1],
              .parentEnd = ends[0],
              .filler = setup == streamSetup::pipe || setup == streamSetup::nonBlockingPipe
                            ? 0
                            : fill(ends[1])};
    case streamSetup::readerGone:
      if (::pipe2(ends, O_CLOEXEC) != 0) {
        std::abort();
      }
      ::close(ends[0]);
      return {.childEnd = ends[1], .parentEnd = -1, .filler = 0};
    case streamSetup::deviceFull:
      return {.childEnd = ::open("/dev/full", O_WRONLY | O_CLOEXEC), .parentEnd = -1, .filler = 0};
    case streamSetup::closed:
      return {};
  }
  return {};
}

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void becomeProgram(const childRequest& request, const endPoints& out,
                                const endPoints& err, char* const* argv) {
  const int wanted[2] = {out.childEnd, err.childEnd};
  for (int target = 1; target <= 2; ++target) {
    const int source = wanted[target - 1];
    // With no child end, the inherited descriptor is closed. Otherwise dup2() makes a copy without
    // the close-on-exec flag, which lives through exec while the original does not.
    if (source < 0) {
      ::close(target);
    } else if (::dup2(source, target) < 0) {
      ::_exit(120);
    }
  }
  struct sigaction action = {};
  sigemptyset(&action.sa_mask);
  // An ignored signal stays ignored across exec, and the mask is kept too, so both are set here in
  // every case rather than left as the test process had them.
  action.sa_handler = request.brokenPipe == brokenPipeStart::ignored ? SIG_IGN : SIG_DFL;
  ::sigaction(SIGPIPE, &action, nullptr);
  sigset_t brokenPipe;
  sigemptyset(&brokenPipe);
  sigaddset(&brokenPipe, SIGPIPE);
  const bool block = request.brokenPipe == brokenPipeStart::blocked ||
                     request.brokenPipe == brokenPipeStart::pendingAndBlocked;
  ::sigprocmask(block ? SIG_BLOCK : SIG_UNBLOCK, &brokenPipe, nullptr);
  if (request.brokenPipe == brokenPipeStart::pendingAndBlocked) {
    // Stays pending across exec, as the mask does.
    ::raise(SIGPIPE);
  }
  if (request.stackLimitBytes != 0) {
    const rlimit stack{.rlim_cur = request.stackLimitBytes, .rlim_max = RLIM_INFINITY};
    ::setrlimit(RLIMIT_STACK, &stack);
  }
  // Must follow dup2(), which refuses a target at or above the limit. Descriptors that are already
  // open stay usable.
  if (request.noFileDescriptors) {
    const rlimit none{.rlim_cur = 0, .rlim_max = 0};
    ::setrlimit(RLIMIT_NOFILE, &none);
  }
  ::execv(request.program.c_str(), argv);
  ::_exit(127);
}

using clock = std::chrono::steady_clock;

double secondsSince(clock::time_point start) {
  return std::chrono::duration<double>(clock::now() - start).count();
}

void readAll(int outFd, int errFd, int pauseMicroseconds, childResult& result) {
  const clock::time_point start = clock::now();
  pollfd watched[2] = {{.fd = outFd, .events = POLLIN, .revents = 0},
                       {.fd = errFd, .events = POLLIN, .revents = 0}};
  std::string* targets[2] = {&result.out, &result.err};
  // A slow reader takes little at a time, so the writer meets a full pipe.
  const std::size_t chunk = pauseMicroseconds > 0 ? 512 : 65536;
  std::string buffer(chunk, '\0');
  // poll() skips negative descriptors, so -1 marks a stream that has no read end or has finished;
  // the loop ends when both are -1.
  while (watched[0].fd >= 0 || watched[1].fd >= 0) {
    const clock::time_point waitStart = clock::now();
    const int ready = ::poll(watched, 2, -1);
    result.readerWaitSeconds += secondsSince(waitStart);
    if (ready < 0) {
      if (errno == EINTR) {
        continue;
      }
      std::abort();
    }
    for (int which = 0; which < 2; ++which) {
      // Any event leads to a read, not just POLLIN: a closed write end can show as POLLHUP alone,
      // and the read then returns 0, which retires the stream.
      if (watched[which].fd < 0 || watched[which].revents == 0) {
        continue;
      }
      const ssize_t got = ::read(watched[which].fd, buffer.data(), chunk);
      if (got > 0) {
        targets[which]->append(buffer.data(), static_cast<std::size_t>(got));
        // Overwritten with each chunk, so the last one to arrive decides the value.
        result.readSeconds = secondsSince(start);
        if (pauseMicroseconds > 0) {
          ::usleep(static_cast<useconds_t>(pauseMicroseconds));
        }
      } else if (got == 0 || errno != EINTR) {
        ::close(watched[which].fd);
        watched[which].fd = -1;
      }
    }
  }
}

}  // namespace

childResult runChild(const childRequest& request) {
  // Built before the fork, because the child must not allocate. The pointers refer to the
  // request's own strings, and execv() needs the null at the end.
  std::vector<char*> argv;
  argv.reserve(request.arguments.size() + 1);
  for (const std::string& argument : request.arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);

  endPoints out = prepare(request.out, request.pipeBytes);
  endPoints err = prepare(request.err, request.pipeBytes);
  const pid_t child = ::fork();
  if (child < 0) {
    std::abort();
  }
  if (child == 0) {
    becomeProgram(request, out, err, argv.data());
  }
  // If the parent kept a write end open, its reads would never reach the end of the file.
  for (const int end : {out.childEnd, err.childEnd}) {
    if (end >= 0) {
      ::close(end);
    }
  }
  childResult result;
  if (out.filler + err.filler > 0) {
    ::usleep(static_cast<useconds_t>(request.stallMilliseconds) * 1000);
  }
  // A reader that goes takes nothing of what is in the pipe.
  for (auto [setup, ends] : {std::pair{request.out, &out}, std::pair{request.err, &err}}) {
    if (setup == streamSetup::stalledPipeReaderGoes) {
      ::close(ends->parentEnd);
      ends->parentEnd = -1;
      // Nothing is read from this stream any more, so there is no filler to cut off.
      ends->filler = 0;
    }
  }
  readAll(out.parentEnd, err.parentEnd, request.slowReadMicroseconds, result);
  // The filler went into the pipe first and so comes out first: with 4096 bytes of it and 10 from
  // the child, the first 4096 of 4106 are dropped.
  result.out.erase(0, out.filler);
  result.err.erase(0, err.filler);
  int status = 0;
  rusage usage{};
  // wait4() gives the usage of this one child, not a sum over several. A wait that a signal
  // interrupts is taken up again.
  while (::wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  // User time of 1 s and 250000 us with system time of 500000 us gives 1 + 0.75 = 1.75 seconds.
  result.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      (static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6);
  result.wakeUps = usage.ru_nvcsw;
  if (WIFEXITED(status)) {
    result.status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  return result;
}

}  // namespace p2f::testing
