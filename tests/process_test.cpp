#include <gtest/gtest.h>
#include <csignal>

#include <string>
#include <vector>

#include "tests/support/child_process.hpp"
#include "tests/support/expected_texts.hpp"

namespace p2f::testing {
namespace {

childRequest request(std::vector<std::string> arguments) {
  childRequest r;
  r.program = P2F_CLI_BINARY;
  r.arguments = std::move(arguments);
  return r;
}

const std::string rootUsage = rootUsageLine("p2f-cli");
const std::string rootHelp = rootHelpText("p2f-cli");

// The installed program, started as any other: its name comes from argv[0],
// not from where the binary lies.
TEST(program, answersOnTheRightStreamWithTheRightStatus) {
  struct expectation {
    std::vector<std::string> arguments;
    std::string out;
    std::string err;
    int status;
  };
  const expectation cases[] = {
      {{"p2f-cli"}, "<nil>\n", "", 0},
      {{"/opt/x/p2f-cli", "p2f", "--help=T"}, "&{true}\n", "", 0},
      {{"p2f-cli", "--version"}, "\n", "", 0},
      {{"somewhere/p2f-cli/", "-h"}, rootHelp, "", 0},
      {{"p2f-cli", "p2f", "-help=maybe"},
       "",
       "Usage: p2f-cli p2f [--help]\nerror: error processing -help=maybe: booleanFromWord: "
       "parsing \"maybe\": invalid syntax\n",
       255},
      {{"", "nope"}, "", "Usage: . <command> [<args>]\nerror: invalid subcommand: nope\n", 255},
  };
  for (const expectation& c : cases) {
    const childResult result = runChild(request(c.arguments));
    EXPECT_EQ(result.out, c.out) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(result.err, c.err) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(result.status, c.status) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(result.signal, 0);
  }
}

// A stream that cannot be written changes neither the other stream nor the
// exit status.
TEST(program, keepsItsAnswerWhenAStreamIsClosedOrFull) {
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
    EXPECT_EQ(result.out, "&{false}\n");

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
TEST(program, diesByBrokenPipeWhenItsReaderHasGone) {
  struct outcomeStream {
    std::vector<std::string> arguments;
    bool onStandardError;
  };
  const outcomeStream outcomes[] = {
      {{"p2f-cli"}, false},
      {{"p2f-cli", "-h"}, false},
      {{"p2f-cli", "--version"}, false},
      {{"p2f-cli", "oops"}, true},
  };
  for (const brokenPipeStart start :
       {brokenPipeStart::defaultAction, brokenPipeStart::ignored, brokenPipeStart::blocked}) {
    for (const outcomeStream& outcome : outcomes) {
      childRequest r = request(outcome.arguments);
      r.brokenPipe = start;
      (outcome.onStandardError ? r.err : r.out) = streamSetup::readerGone;
      const childResult result = runChild(r);
      EXPECT_EQ(result.signal, SIGPIPE)
          << ::testing::PrintToString(outcome.arguments) << " start " << static_cast<int>(start);
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err, "");
    }
  }
}

TEST(program, survivesABrokenPipeSignalPendingAcrossExec) {
  childRequest r = request({"p2f-cli", "p2f"});
  r.brokenPipe = brokenPipeStart::pendingAndBlocked;
  const childResult result = runChild(r);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "&{false}\n");
}

// A report larger than a pipe holds reaches a slow reader whole and in
// order, also through a descriptor left non-blocking.
TEST(program, deliversLargeOutputToASlowReader) {
  std::string token(131071, 'x');
  for (std::size_t at = 0; at < token.size(); at += 1000) {
    token[at] = static_cast<char>('a' + (at / 1000) % 26);
  }
  const std::string expected = rootUsage + "error: invalid subcommand: " + token + "\n";
  for (const streamSetup setup : {streamSetup::pipe, streamSetup::nonBlockingPipe}) {
    childRequest r = request({"p2f-cli", token});
    r.err = setup;
    r.slowReadMicroseconds = 200;
    const childResult result = runChild(r);
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(result.err.size(), expected.size());
    EXPECT_TRUE(result.err == expected) << "non-blocking: " << (setup != streamSetup::pipe);
  }
}

// Root names from a little under the output buffer's size to a little over
// it put the buffer's end at every byte of each text: in the usage line, in
// the padding runs of the help entries, and in a long token of a failure
// report.
TEST(program, writesTextsThatCrossTheBufferEndAtEveryOffset) {
  const std::string value(40, 'v');
  const std::string valueToken = "--help=" + value;
  const std::string valueError = "error: error processing " + valueToken +
                                 ": booleanFromWord: parsing \"" + value + "\": invalid syntax\n";
  const std::string token = "bad" + std::string(40, 't');
  const std::string tokenError = "error: invalid subcommand: " + token + "\n";
  for (std::size_t length = 900; length <= 1100; ++length) {
    const std::string name(length, 'n');
    struct expectation {
      std::vector<std::string> arguments;
      std::string out;
      std::string err;
    };
    const expectation cases[] = {
        {{name, "-h"}, rootHelpText(name), ""},
        {{name, "p2f", "--help"}, p2fHelpText(name), ""},
        {{name, "p2f", valueToken}, "", p2fUsageLine(name) + valueError},
        {{name, token}, "", rootUsageLine(name) + tokenError},
    };
    for (const expectation& c : cases) {
      const childResult result = runChild(request(c.arguments));
      EXPECT_TRUE(result.out == c.out && result.err == c.err)
          << "root name of " << length << " bytes, " << c.arguments[1];
    }
  }
}

TEST(program, takesTheLargestArgumentVectors) {
  // The kernel takes no single argument longer than 131071 bytes and its NUL.
  const std::string value(131068, '1');
  childResult result = runChild(request({"p2f-cli", "p2f", "-h=" + value}));
  EXPECT_EQ(result.status, 255);
  EXPECT_TRUE(result.err == "Usage: p2f-cli p2f [--help]\nerror: error processing -h=" + value +
                                ": booleanFromWord: parsing \"" + value + "\": invalid syntax\n");

  std::vector<std::string> arguments = {"p2f-cli", "p2f"};
  arguments.resize(200002, "-h=1");
  arguments.back() = "--help=F";
  childRequest many = request(arguments);
  many.stackLimitBytes = 64UL << 20;
  result = runChild(many);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "&{false}\n");
}

}  // namespace
}  // namespace p2f::testing
