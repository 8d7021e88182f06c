#include "app/broken_pipe.hpp"

#include <csignal>

namespace p2f::app {

void restoreBrokenPipeSignal() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  // Ignoring the signal first discards one left pending across exec, which
  // would otherwise end the process the moment it is unblocked, before it has
  // written anything.
  action.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &action, nullptr);
  action.sa_handler = SIG_DFL;
  sigaction(SIGPIPE, &action, nullptr);
  sigset_t brokenPipe;
  sigemptyset(&brokenPipe);
  sigaddset(&brokenPipe, SIGPIPE);
  sigprocmask(SIG_UNBLOCK, &brokenPipe, nullptr);
}

}  // namespace p2f::app
