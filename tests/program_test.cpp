#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/entry.hpp"
#include "tests/support/captured_stream.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/expected_texts.hpp"
#include "tests/support/in_process_run.hpp"
#include "tests/support/outcome_table.hpp"

namespace p2f::testing {
namespace {

// The program under test: the one that P2F_PROGRAM_UNDER_TEST names in the
// environment (another architecture's, of the same kind), else the one
// this build was configured with.
std::string programUnderTest() {
  const char* named = std::getenv("P2F_PROGRAM_UNDER_TEST");
  return named != nullptr && *named != '\0' ? named : P2F_CLI_BINARY;
}

childRequest request(std::vector<std::string> arguments) {
  childRequest r;
  r.program = programUnderTest();
  r.arguments = std::move(arguments);
  return r;
}

// A row's whole argument vector, the program's name first.
std::vector<std::string> commandLine(const outcomeRow& row) {
  std::vector<std::string> arguments{"p2f-cli"};
  arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
  return arguments;
}

// The installed program, started as any other: its name comes from argv[0],
// not from where the binary lies. A signal shows as a status the table
// never expects.
runResult runAsChild(const std::vector<std::string>& arguments) {
  const childResult child = runChild(request(arguments));
  return {.out = child.out, .err = child.err, .status = child.signal == 0 ? child.status : -1};
}

using runner = runResult (*)(const std::vector<std::string>& arguments);

struct level {
  const char* name;
  runner run;
  // The root names whose lengths put the output buffer's end at every byte
  // of each text; a child process takes only the few around it.
  std::vector<std::size_t> nameLengths;
};

std::vector<std::size_t> lengthsFrom(std::size_t first, std::size_t last) {
  std::vector<std::size_t> lengths;
  for (std::size_t length = first; length <= last; ++length) {
    lengths.push_back(length);
  }
  return lengths;
}

const level levels[] = {
    {.name = "inProcess", .run = &runInProcess, .nameLengths = lengthsFrom(900, 1100)},
    {.name = "childProcess", .run = &runAsChild, .nameLengths = {980, 1023, 1024, 1025, 1060}},
};

// Test names then say which level failed.
void PrintTo(const level& l, std::ostream* os) {
  *os << l.name;
}

class eachLevel : public ::testing::TestWithParam<level> {};

// Under an emulator (another architecture's program under qemu-user) the
// processor time and wake-ups of a child are qemu's as well, and qemu
// cannot start without file descriptors: those bounds and runs are the
// build machine's own program's to meet.
constexpr bool underEmulator = P2F_CLI_EMULATED != 0;
// A program linked dynamically cannot even load its libraries under
// RLIMIT_NOFILE 0.
constexpr bool runsWithoutDescriptors = P2F_CLI_STATIC != 0 && !underEmulator;

const std::string rootHelp = rootHelpText("p2f-cli");
const std::string p2fHelp = p2fHelpText("p2f-cli");
const std::string rootUsage = rootUsageLine("p2f-cli");
const std::string p2fUsage = p2fUsageLine("p2f-cli");

struct outcomeCase {
  std::vector<std::string> arguments;
  std::string out;
  std::string err;
  int status;
};

// Each outcome of the table in tests/expected/: its bytes, its stream, its
// exit status, and nothing on the other stream.
TEST_P(eachLevel, answersEachOutcomeOnItsStream) {
  for (const outcomeRow& row : outcomeTable()) {
    const runResult result = GetParam().run(commandLine(row));
    EXPECT_EQ(result.out, row.out) << row.name;
    EXPECT_EQ(result.err, row.err) << row.name;
    EXPECT_EQ(result.status, row.status) << row.name;
  }
}

// The same answers whatever the invocation path looks like, and with none.
TEST_P(eachLevel, answersWhateverTheInvocationPath) {
  const outcomeCase cases[] = {
      {{}, "<nil>\n", "", 0},
      {{"/opt/x/p2f-cli", "p2f", "--help=T"}, outcomeNamed("parsed-boolean-word").out, "", 0},
      {{"somewhere/p2f-cli/", "-h"}, rootHelp, "", 0},
      {{"/usr/bin/p2f-cli", "p2f", "-h=yes\n"},
       "",
       p2fUsage + "error: error processing -h=yes\n: booleanFromWord: parsing \"yes\\n\": invalid "
                  "syntax\n",
       255},
      {{"", "nope"}, "", rootUsageLine(".") + "error: invalid subcommand: nope\n", 255},
  };
  for (const outcomeCase& c : cases) {
    const runResult result = GetParam().run(c.arguments);
    EXPECT_EQ(result.out, c.out) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(result.err, c.err) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(result.status, c.status) << ::testing::PrintToString(c.arguments);
  }
}

// Root names from a little under the output buffer's size to a little over
// it put the buffer's end at every byte of each text: in the usage line, in
// the padding runs of the help entries, and in a long token of a failure
// report.
TEST_P(eachLevel, writesTextsThatCrossTheBufferEndAtEveryOffset) {
  const std::string value(40, 'v');
  const std::string valueToken = "--help=" + value;
  const std::string valueError = "error: error processing " + valueToken +
                                 ": booleanFromWord: parsing \"" + value + "\": invalid syntax\n";
  const std::string token = "bad" + std::string(40, 't');
  const std::string tokenError = "error: invalid subcommand: " + token + "\n";
  for (const std::size_t length : GetParam().nameLengths) {
    const std::string name(length, 'n');
    const outcomeCase cases[] = {
        {{name, "-h"}, rootHelpText(name), "", 0},
        {{name, "p2f", "--help"}, p2fHelpText(name), "", 0},
        {{name, "p2f", valueToken}, "", p2fUsageLine(name) + valueError, 255},
        {{name, token}, "", rootUsageLine(name) + tokenError, 255},
    };
    for (const outcomeCase& c : cases) {
      const runResult result = GetParam().run(c.arguments);
      const std::string what =
          "root name of " + std::to_string(length) + " bytes, " + c.arguments[1];
      EXPECT_EQ(result.out, c.out) << what;
      EXPECT_EQ(result.err, c.err) << what;
      EXPECT_EQ(result.status, c.status) << what;
    }
  }
}

// The kernel takes no single argument longer than 131071 bytes and its NUL.
TEST_P(eachLevel, carriesTheLongestTokensIntoTheReport) {
  const std::string value(131068, '1');
  runResult result = GetParam().run({"p2f-cli", "p2f", "-h=" + value});
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.err, p2fUsage + "error: error processing -h=" + value +
                            ": booleanFromWord: parsing \"" + value + "\": invalid syntax\n");
  const std::string token(131071, 'q');
  result = GetParam().run({"p2f-cli", token});
  EXPECT_EQ(result.err, rootUsage + "error: invalid subcommand: " + token + "\n");
}

// The root command is named after the last element of the invocation path,
// split at slashes only, as the usage line shows it.
TEST_P(eachLevel, namesTheRootAfterTheInvocationPath) {
  const std::pair<std::string, std::string> cases[] = {
      {"/usr/local/bin/p2f-cli", "p2f-cli"},
      {"p2f-cli", "p2f-cli"},
      {"bin/p2f-cli/", "p2f-cli"},
      {"dir/tool//", "tool"},
      {"///", "/"},
      {"/", "/"},
      {"", "."},
      {"./.", "."},
      {"C:\\tools\\p2f.exe", "C:\\tools\\p2f.exe"},
      {"a\\b:c", "a\\b:c"},
      {"dir/a b%s", "a b%s"},
      {"we%sird name\n", "we%sird name\n"},
  };
  for (const auto& [path, name] : cases) {
    const runResult result = GetParam().run({path, "bogus"});
    EXPECT_EQ(result.err, rootUsageLine(name) + "error: invalid subcommand: bogus\n") << path;
  }
}

INSTANTIATE_TEST_SUITE_P(levels, eachLevel, ::testing::ValuesIn(levels),
                         [](const ::testing::TestParamInfo<level>& info) {
                           return std::string(info.param.name);
                         });

TEST(inProcess, writesTheRecordLineInOneWrite) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"p2f-cli"}, {"p2f-cli", "p2f", "-h=1", "-h=0", "-h=T"}}) {
    capturedStream out(capturedStream::kind::packets);
    capturedStream err;
    app::runProgram(pointersTo(arguments), out.writer(), err.writer());
    out.text();
    EXPECT_EQ(out.writes(), 1) << ::testing::PrintToString(arguments);
  }
}

TEST(inProcess, walksManyTokens) {
  std::vector<std::string> arguments = {"p2f-cli", "p2f"};
  arguments.resize(200002, "-h=1");
  arguments.back() = "-h=0";
  EXPECT_EQ(runInProcess(arguments).out, outcomeNamed("parsed-cleared").out);
  arguments.back() = "surplus";
  EXPECT_EQ(runInProcess(arguments).err,
            p2fUsage + "error: too many positional arguments at 'surplus'\n");
}

// A stream that cannot be written changes neither the other stream nor the
// exit status.
TEST(childProcess, keepsItsAnswerWhenAStreamIsClosedOrFull) {
  for (const streamSetup broken : {streamSetup::closed, streamSetup::deviceFull}) {
    childRequest success = request({"p2f-cli", "p2f"});
    success.out = broken;
    childResult result = runChild(success);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");

    childRequest failure = request({"p2f-cli", "bad"});
    failure.out = broken;
    result = runChild(failure);
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(result.err, rootUsage + "error: invalid subcommand: bad\n");

    failure.out = streamSetup::pipe;
    failure.err = broken;
    result = runChild(failure);
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(result.out, "");

    success.out = streamSetup::pipe;
    success.err = broken;
    result = runChild(success);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, outcomeNamed("parsed").out);

    childRequest both = request({"p2f-cli", "-h=1"});
    both.out = broken;
    both.err = broken;
    EXPECT_EQ(runChild(both).status, 255);
    both.arguments = {"p2f-cli", "-h"};
    EXPECT_EQ(runChild(both).status, 0);
  }
}

// A reader that has gone ends the program by SIGPIPE, however the signal
// stood when the program was started.
TEST(childProcess, diesByBrokenPipeWhenItsReaderHasGone) {
  for (const brokenPipeStart start :
       {brokenPipeStart::defaultAction, brokenPipeStart::ignored, brokenPipeStart::blocked,
        brokenPipeStart::pendingAndBlocked}) {
    for (const outcomeRow& outcome : outcomesOf("pipe")) {
      childRequest r = request(commandLine(outcome));
      r.brokenPipe = start;
      (outcome.err.empty() ? r.out : r.err) = streamSetup::readerGone;
      const childResult result = runChild(r);
      EXPECT_EQ(result.signal, SIGPIPE) << outcome.name << " start " << static_cast<int>(start);
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err, "");
    }
  }
}

// A SIGPIPE left pending and blocked across exec is no reason to end: the
// reader is there.
TEST(childProcess, survivesABrokenPipeSignalPendingAcrossExec) {
  childRequest r = request({"p2f-cli", "p2f"});
  r.brokenPipe = brokenPipeStart::pendingAndBlocked;
  const childResult result = runChild(r);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, outcomeNamed("parsed").out);
}

// A report larger than a pipe holds reaches a slow reader whole and in
// order, also through a descriptor left non-blocking.
TEST(childProcess, deliversLargeOutputToASlowReader) {
  std::string token(131071, 'x');
  for (std::size_t at = 0; at < token.size(); at += 1000) {
    token[at] = static_cast<char>('a' + ((at / 1000) % 26));
  }
  const std::string expected = rootUsage + "error: invalid subcommand: " + token + "\n";
  for (const streamSetup setup : {streamSetup::pipe, streamSetup::nonBlockingPipe}) {
    childRequest r = request({"p2f-cli", token});
    r.err = setup;
    r.slowReadMicroseconds = 200;
    const childResult result = runChild(r);
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(result.err.size(), expected.size());
    EXPECT_EQ(result.err, expected) << "non-blocking: " << (setup != streamSetup::pipe);
  }
}

// A non-blocking stream that stays full for a while: the answer arrives
// whole once the reader drains it, and the program sleeps meanwhile rather
// than spin. Under RLIMIT_NOFILE 0 poll() refuses to wait, and the program
// waits by sleeping in steps that grow to at most 10 ms: it wakes about a
// hundred times a second, and the answer follows the drain within a step.
// With poll() it wakes only when the pipe has room.
TEST(timedChildProcess, waitsAsleepForAStalledReader) {
  constexpr int stallMilliseconds = 1000;
  constexpr double longestPause = 0.010;
  // What the scheduler and the transfer itself may add, on a loaded machine.
  constexpr double leeway = 0.020;
  for (const bool noFiles : {false, true}) {
    if (noFiles && !runsWithoutDescriptors) {
      continue;
    }
    // Each case drains at another point of the cycle of the longest pauses,
    // so that a longer one cannot pass by landing just before the drain.
    int extraMilliseconds = 0;
    for (const outcomeRow& c : outcomesOf("stall")) {
      childRequest r = request(commandLine(c));
      (c.out.empty() ? r.err : r.out) = streamSetup::stalledPipe;
      r.stallMilliseconds = stallMilliseconds + extraMilliseconds;
      extraMilliseconds += 23;
      r.noFileDescriptors = noFiles;
      const childResult result = runChild(r);
      const std::string what = c.name + (noFiles ? ", no files" : "");
      EXPECT_EQ(result.out, c.out) << what;
      EXPECT_EQ(result.err, c.err) << what;
      EXPECT_EQ(result.status, c.status) << what;
      if (!underEmulator) {
        EXPECT_LT(result.cpuSeconds, 0.05 * r.stallMilliseconds / 1000) << what;
        const long mostWakeUps = noFiles ? (r.stallMilliseconds / 10) + 30 : 10;
        EXPECT_LE(result.wakeUps, mostWakeUps) << what;
        EXPECT_LT(result.readSeconds, longestPause + leeway)
            << what << ": from the drain to the end";
      }
      std::cout << "stall " << r.stallMilliseconds << " ms, " << what << ": "
                << result.out.size() + result.err.size() << " bytes, CPU "
                << result.cpuSeconds * 1000 << " ms, " << result.wakeUps
                << " wake-ups, drain to last byte " << result.readSeconds * 1000 << " ms\n";
    }
  }
}

// A reader that goes while the program waits for a full pipe to take more
// ends the program by SIGPIPE, as one that had gone before the first write
// does: the wait must not take the reader's end for a stream that will
// never take more, and drop the answer with the program's own status. The
// reader goes half a second into the stall: with poll(), while the program
// waits in it; under RLIMIT_NOFILE 0, during one of its pauses.
TEST(timedChildProcess, diesByBrokenPipeWhenAStalledReaderGoes) {
  for (const bool noFiles : {false, true}) {
    if (noFiles && !runsWithoutDescriptors) {
      continue;
    }
    for (const outcomeRow& outcome : outcomesOf("stall")) {
      childRequest r = request(commandLine(outcome));
      (outcome.err.empty() ? r.out : r.err) = streamSetup::stalledPipeReaderGoes;
      r.stallMilliseconds = 500;
      r.noFileDescriptors = noFiles;
      const childResult result = runChild(r);
      const std::string what = outcome.name + (noFiles ? ", no files" : "");
      EXPECT_EQ(result.signal, SIGPIPE) << what;
      EXPECT_EQ(result.out, "") << what;
      EXPECT_EQ(result.err, "") << what;
      if (!underEmulator) {
        EXPECT_LT(result.cpuSeconds, 0.05) << what;
      }
    }
  }
}

// A long report through a pipe of one page that a reader empties 512 bytes
// at a time: the program keeps the pipe filled, with poll() and without it,
// so the reader waits for it less than it spends reading: the report takes
// less than twice the reader's own time. (Without poll() the program's
// pauses start again from the shortest after each page it writes.)
TEST(timedChildProcess, keepsPaceWithASlowReader) {
  const std::string token(131071, 's');
  const std::string expected = rootUsage + "error: invalid subcommand: " + token + "\n";
  for (const bool noFiles : {false, true}) {
    if (noFiles && !runsWithoutDescriptors) {
      continue;
    }
    childRequest r = request({"p2f-cli", token});
    r.err = streamSetup::nonBlockingPipe;
    r.pipeBytes = 4096;
    r.slowReadMicroseconds = 200;
    r.noFileDescriptors = noFiles;
    const childResult result = runChild(r);
    const std::string what = noFiles ? "no files" : "poll";
    EXPECT_EQ(result.status, 255) << what;
    EXPECT_EQ(result.err, expected) << what;
    EXPECT_LT(result.readerWaitSeconds, result.readSeconds - result.readerWaitSeconds) << what;
    std::cout << "slow reader, " << what << ": " << result.err.size() << " bytes in "
              << result.readSeconds * 1000 << " ms, reader waited "
              << result.readerWaitSeconds * 1000 << " ms, " << result.wakeUps << " wake-ups\n";
  }
}

TEST(childProcess, takesTheLargestArgumentVectors) {
  std::vector<std::string> arguments = {"p2f-cli", "p2f"};
  arguments.resize(200002, "-h=1");
  arguments.back() = "--help=F";
  childRequest many = request(arguments);
  many.stackLimitBytes = 64UL << 20;
  const childResult result = runChild(many);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, outcomeNamed("parsed-cleared").out);
}

}  // namespace
}  // namespace p2f::testing
