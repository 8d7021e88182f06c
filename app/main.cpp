#include <cstddef>
#include <span>

#include "app/entry.hpp"
#include "cli/fd_writer.hpp"
#include "cli/file_size_limit.hpp"

namespace {

// In static storage rather than on the stack: their buffers then share the
// page that start-up writes anyway, and the stack stays within the page the
// kernel filled with the arguments, which spares a page fault in most runs.
constinit p2f::cli::fdWriter standardOutput(1);
constinit p2f::cli::fdWriter standardError(2);

}  // namespace

int main(int argc, char** argv) {
  p2f::cli::failWritesPastTheFileSizeLimit();
  return p2f::app::runProgram(
      std::span<const char* const>(argv, static_cast<std::size_t>(argc < 0 ? 0 : argc)),
      standardOutput, standardError);
}
