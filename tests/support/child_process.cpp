#include "tests/support/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <cerrno>
#include <cstdlib>

namespace p2f::testing {
namespace {

struct endPoints {
  int childEnd = -1;   // becomes the child's descriptor; -1 for none
  int parentEnd = -1;  // what the parent reads; -1 for none
};

endPoints prepare(streamSetup setup) {
  int ends[2] = {-1, -1};
  switch (setup) {
    case streamSetup::pipe:
    case streamSetup::nonBlockingPipe:
      if (::pipe2(ends, O_CLOEXEC) != 0) {
        std::abort();
      }
      if (setup == streamSetup::nonBlockingPipe) {
        ::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) | O_NONBLOCK);
      }
      return {ends[1], ends[0]};
    case streamSetup::readerGone:
      if (::pipe2(ends, O_CLOEXEC) != 0) {
        std::abort();
      }
      ::close(ends[0]);
      return {ends[1], -1};
    case streamSetup::deviceFull:
      return {::open("/dev/full", O_WRONLY | O_CLOEXEC), -1};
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
    if (source < 0) {
      ::close(target);
    } else if (::dup2(source, target) < 0) {
      ::_exit(120);
    }
  }
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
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
  ::execv(request.program.c_str(), argv);
  ::_exit(127);
}

void readAll(int outFd, int errFd, int pauseMicroseconds, childResult& result) {
  pollfd watched[2] = {{.fd = outFd, .events = POLLIN, .revents = 0},
                       {.fd = errFd, .events = POLLIN, .revents = 0}};
  std::string* targets[2] = {&result.out, &result.err};
  // A slow reader takes little at a time, so the writer meets a full pipe.
  const std::size_t chunk = pauseMicroseconds > 0 ? 512 : 65536;
  std::string buffer(chunk, '\0');
  while (watched[0].fd >= 0 || watched[1].fd >= 0) {
    if (::poll(watched, 2, -1) < 0) {
      if (errno == EINTR) {
        continue;
      }
      std::abort();
    }
    for (int which = 0; which < 2; ++which) {
      if (watched[which].fd < 0 || watched[which].revents == 0) {
        continue;
      }
      const ssize_t got = ::read(watched[which].fd, buffer.data(), chunk);
      if (got > 0) {
        targets[which]->append(buffer.data(), static_cast<std::size_t>(got));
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
  std::vector<char*> argv;
  for (const std::string& argument : request.arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);

  const endPoints out = prepare(request.out);
  const endPoints err = prepare(request.err);
  const pid_t child = ::fork();
  if (child < 0) {
    std::abort();
  }
  if (child == 0) {
    becomeProgram(request, out, err, argv.data());
  }
  for (const int end : {out.childEnd, err.childEnd}) {
    if (end >= 0) {
      ::close(end);
    }
  }
  childResult result;
  readAll(out.parentEnd, err.parentEnd, request.slowReadMicroseconds, result);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) {
    result.status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  return result;
}

}  // namespace p2f::testing
