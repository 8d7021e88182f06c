#include "app/broken_pipe.hpp"

#include <csignal>

namespace p2f::app {
namespace {

void setBrokenPipeAction(void (*handler)(int)) {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = handler;
  sigaction(SIGPIPE, &action, nullptr);
}

}  // namespace

void restoreBrokenPipeSignal() {
  // A signal that is not blocked cannot be pending here: it would have been
  // delivered or discarded before the program's first instruction. So the
  // usual start, SIGPIPE unblocked, needs only the default action back. When
  // the mask cannot be read, the program takes the long way, which is right
  // in every case.
  sigset_t inherited;
  if (sigprocmask(SIG_BLOCK, nullptr, &inherited) == 0 && sigismember(&inherited, SIGPIPE) == 0) {
    setBrokenPipeAction(SIG_DFL);
    return;
  }
  // Blocked: ignoring the signal first discards one left pending across exec,
  // which would otherwise end the process the moment it is unblocked, before
  // it has written anything.
  setBrokenPipeAction(SIG_IGN);
  setBrokenPipeAction(SIG_DFL);
  sigset_t brokenPipe;
  sigemptyset(&brokenPipe);
  sigaddset(&brokenPipe, SIGPIPE);
  sigprocmask(SIG_UNBLOCK, &brokenPipe, nullptr);
}

}  // namespace p2f::app
