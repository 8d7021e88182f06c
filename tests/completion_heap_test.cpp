#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <string>
#include <thread>

#include "app/records.hpp"
#include "app/schema.hpp"
#include "completion/heap_bytes.hpp"
#include "completion/request.hpp"
#include "completion/standard_input.hpp"
#include "tests/support/captured_stream.hpp"

// The engine's code asks the heap through realloc (which the compiler may
// turn into malloc for a first block); this test links both in their own
// place (-Wl,--wrap=...): the call that refusalAt counts down to gets no
// room.
namespace {
long refusalAt = -1;
bool refused() {
  if (refusalAt < 0) {
    return false;
  }
  const bool now = refusalAt == 0;
  --refusalAt;
  return now;
}
}  // namespace

extern "C" void* __real_realloc(void* block, std::size_t size);   // NOLINT
extern "C" void* __wrap_realloc(void* block, std::size_t size) {  // NOLINT
  return refused() ? nullptr : __real_realloc(block, size);
}
extern "C" void* __real_malloc(std::size_t size);   // NOLINT
extern "C" void* __wrap_malloc(std::size_t size) {  // NOLINT
  return refused() ? nullptr : __real_malloc(size);
}

namespace p2f::testing {
namespace {

// Answers the request with the heap refusing its `refused`th block.
bool answeredWithRefusal(const std::string& input, long refusal, std::string& out) {
  const app::programSchema schema("p2f-cli");
  app::cmdRoot record;
  capturedStream stream;
  refusalAt = refusal;
  const bool answered = completion::answerRequest(input, schema.root, record, stream.writer());
  refusalAt = -1;
  out = stream.text();
  return answered;
}

TEST(completionHeap, aBlockRefusedOffersNothing) {
  const std::string breaks = " \t\n\"'@><=;|&(:";
  for (const std::string& input :
       {std::string("bash\0", 5) + breaks + '\0' + "tr" + '\0' + "p2f-cli p2f -h=tr" + '\0',
        std::string("zsh\0p2f\0-h=t\0", 13)}) {
    std::string full;
    ASSERT_TRUE(answeredWithRefusal(input, -1, full));
    ASSERT_FALSE(full.empty());
    // Each block in turn refused, until the answer needs no more.
    long refusal = 0;
    for (;; ++refusal) {
      std::string out;
      if (answeredWithRefusal(input, refusal, out)) {
        EXPECT_EQ(out, full);
        break;
      }
      EXPECT_EQ(out, "") << "block " << refusal;
    }
    EXPECT_GE(refusal, 2) << input;
  }
}

TEST(completionHeap, aBlockTooLargeToCountIsRefused) {
  completion::heapArray<const char*> block;
  // A count whose size in bytes wraps around to a few bytes, which the heap
  // would give: only the count's own check refuses it.
  const std::size_t wrapping = (static_cast<std::size_t>(-1) / sizeof(const char*)) + 2;
  EXPECT_FALSE(block.resize(wrapping));
  EXPECT_TRUE(block.empty());
}

TEST(completionInput, readsAnyAmountToTheEndThroughInterruptions) {
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  // A signal whose handler does not restart the read interrupts it.
  struct sigaction action = {};
  action.sa_handler = [](int) {};
  ASSERT_EQ(sigaction(SIGUSR1, &action, nullptr), 0);
  const std::string text(100000, 'x');
  const pthread_t reader = pthread_self();
  std::thread writer([&] {
    usleep(100000);
    pthread_kill(reader, SIGUSR1);
    usleep(100000);
    std::size_t at = 0;
    while (at < text.size()) {
      const ssize_t put = write(pipeEnds[1], text.data() + at, text.size() - at);
      ASSERT_GT(put, 0);
      at += static_cast<std::size_t>(put);
    }
    close(pipeEnds[1]);
  });
  completion::heapArray<char> input;
  std::size_t size = 0;
  EXPECT_TRUE(completion::readToEnd(pipeEnds[0], input, size));
  writer.join();
  EXPECT_EQ(std::string(input.data(), size), text);
  close(pipeEnds[0]);
  signal(SIGUSR1, SIG_DFL);
}

TEST(completionInput, aDescriptorThatCannotBeReadOrAHeapWithoutRoomReadsNothing) {
  completion::heapArray<char> input;
  std::size_t size = 0;
  EXPECT_FALSE(completion::readToEnd(-1, input, size));
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  ASSERT_EQ(write(pipeEnds[1], std::string(5000, 'y').data(), 5000), 5000);
  close(pipeEnds[1]);
  for (const long refusal : {0L, 1L}) {
    refusalAt = refusal;
    completion::heapArray<char> again;
    EXPECT_FALSE(completion::readToEnd(pipeEnds[0], again, size)) << refusal;
    refusalAt = -1;
  }
  close(pipeEnds[0]);
}

}  // namespace
}  // namespace p2f::testing
