#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string_view>

#include "app/records.hpp"
#include "app/schema.hpp"
#include "cli/fd_writer.hpp"
#include "completion/heap_bytes.hpp"
#include "completion/request.hpp"

namespace {

constinit p2f::cli::fdWriter standardOutput(1);

// All of standard input; false when it cannot be read to its end.
bool readAll(p2f::completion::heapArray<char>& input, std::size_t& size) {
  size = 0;
  if (!input.resize(4096)) {
    return false;
  }
  for (;;) {
    if (size == input.size() && !input.resize(input.size() * 2)) {
      return false;
    }
    const ssize_t got = read(0, input.data() + size, input.size() - size);
    if (got == 0) {
      return true;
    }
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    size += static_cast<std::size_t>(got);
  }
}

}  // namespace

// The completion engine of p2f-cli: a shell's completion script hands it
// the command line on standard input, and it prints the words to offer, one
// a line, judged by the program's own grammar and schema. It writes nothing
// else anywhere: on input it cannot read it prints nothing and exits 1.
int main() {
  p2f::completion::heapArray<char> input;
  std::size_t size = 0;
  if (!readAll(input, size)) {
    return 1;
  }
  // The root command's name plays no part in what the grammar takes.
  const p2f::app::programSchema schema({});
  p2f::app::cmdRoot record;
  const bool answered = p2f::completion::answerRequest(std::string_view(input.data(), size),
                                                       schema.root, record, standardOutput);
  standardOutput.flush();
  return answered ? 0 : 1;
}
