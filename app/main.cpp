#include <cstddef>
#include <span>

#include "app/broken_pipe.hpp"
#include "app/entry.hpp"
#include "app/fd_sink.hpp"
#include "app/relro.hpp"

namespace {

// In static storage rather than on the stack: their buffers then share the
// page that start-up writes anyway, and the stack stays within the page the
// kernel filled with the arguments, which spares a page fault in most runs.
constinit p2f::app::fdSink standardOutput(1);
constinit p2f::app::fdSink standardError(2);

}  // namespace

int main(int argc, char** argv) {
  p2f::app::sealRelocatedData();
  p2f::app::restoreBrokenPipeSignal();
  return p2f::app::runProgram(
      std::span<const char* const>(argv, static_cast<std::size_t>(argc < 0 ? 0 : argc)),
      standardOutput, standardError);
}
