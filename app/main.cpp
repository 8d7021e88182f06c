#include <cstddef>
#include <span>

#include "app/broken_pipe.hpp"
#include "app/entry.hpp"
#include "app/fd_sink.hpp"

int main(int argc, char** argv) {
  p2f::app::restoreBrokenPipeSignal();
  p2f::app::fdSink out(1);
  p2f::app::fdSink err(2);
  return p2f::app::runProgram(
      std::span<const char* const>(argv, static_cast<std::size_t>(argc < 0 ? 0 : argc)), out, err);
}
