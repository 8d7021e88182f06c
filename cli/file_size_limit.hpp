#pragma once

#include <csignal>

namespace p2f::cli {

// A write past the file-size limit then fails with EFBIG, as one onto a full
// disk does, instead of ending the process by SIGXFSZ: only the broken-pipe
// signal may change how a program of this tree ends. Where the signal's
// action cannot be set, it is blocked: the signal then stays pending and
// ends nothing, and the write fails the same way. Called first thing in
// main, before anything is written.
inline void failWritesPastTheFileSizeLimit() {
  if (std::signal(SIGXFSZ, SIG_IGN) == SIG_ERR) {
    sigset_t fileSizeLimit;
    sigemptyset(&fileSizeLimit);
    sigaddset(&fileSizeLimit, SIGXFSZ);
    sigprocmask(SIG_BLOCK, &fileSizeLimit, nullptr);
  }
}

}  // namespace p2f::cli
