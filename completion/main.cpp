#include <cstddef>
#include <string_view>

#include "app/records.hpp"
#include "app/schema.hpp"
#include "cli/fd_writer.hpp"
#include "cli/file_size_limit.hpp"
#include "completion/heap_bytes.hpp"
#include "completion/request.hpp"
#include "completion/standard_input.hpp"

namespace {

constinit p2f::cli::fdWriter standardOutput(1);

}  // namespace

// The completion engine of p2f-cli: a shell's completion script hands it
// the command line on standard input, and it prints the words to offer, one
// a line, judged by the program's own grammar and schema. It writes nothing
// else anywhere: on input it cannot read it prints nothing and exits 1.
int main() {
  // Its answer keeps the program's promises about the streams: a write
  // past the file-size limit fails, and ends nothing.
  p2f::cli::failWritesPastTheFileSizeLimit();
  p2f::completion::heapArray<char> input;
  std::size_t size = 0;
  if (!p2f::completion::readToEnd(0, input, size)) {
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
