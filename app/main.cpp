#include <csignal>
#include <cstddef>
#include <span>

#include "app/entry.hpp"
#include "cli/fd_writer.hpp"

namespace {

// In static storage rather than on the stack: their buffers then share the
// page that start-up writes anyway, and the stack stays within the page the
// kernel filled with the arguments, which spares a page fault in most runs.
constinit p2f::cli::fdWriter standardOutput(1);
constinit p2f::cli::fdWriter standardError(2);

}  // namespace

int main(int argc, char** argv) {
  // A write past the file-size limit then fails with EFBIG, as one onto a
  // full disk does, instead of ending the process by SIGXFSZ: only the
  // broken-pipe signal may change how the program ends. Where the signal's
  // action cannot be set, it is blocked: the signal then stays pending and
  // ends nothing, and the write fails the same way.
  if (std::signal(SIGXFSZ, SIG_IGN) == SIG_ERR) {
    sigset_t fileSizeLimit;
    sigemptyset(&fileSizeLimit);
    sigaddset(&fileSizeLimit, SIGXFSZ);
    sigprocmask(SIG_BLOCK, &fileSizeLimit, nullptr);
  }
  return p2f::app::runProgram(
      std::span<const char* const>(argv, static_cast<std::size_t>(argc < 0 ? 0 : argc)),
      standardOutput, standardError);
}
