/*
 * Runs the whole program in-process through `run` and compares its output, error text and exit
 * status with texts written out here or built by the shared helpers. A success answers on standard
 * output with status 0, a failure on standard error with 255. The tests share only constant texts,
 * so they need no order; the first element of an argument vector, if there is one, is the
 * invocation path.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/expected_texts.hpp"
#include "tests/support/in_process_run.hpp"

namespace p2f::testing {
namespace {

runResult run(const std::vector<std::string>& arguments) {
  return runInProcess(arguments);
}

const std::string rootHelp = rootHelpText("p2f-cli");
const std::string p2fHelp = p2fHelpText("p2f-cli");

struct entryCase {
  std::vector<std::string> arguments;
  std::string out;
  std::string err;
  int status;
};

// Each outcome: its bytes, its stream, its exit status, and nothing on the
// other stream.
TEST(runProgram, answersEachOutcomeOnItsStream) {
  // `-help` and `--help=0` set the option and give a record, while `-h` and `--help` exactly as
  // written ask for help, even after the unknown `--bogus`. In the last row the line feed stands
  // raw in the echoed token but escaped in the quoted value.
  const entryCase cases[] = {
      {{"p2f-cli"}, "<nil>\n", "", 0},
      {{"p2f-cli", "p2f"}, "&{false}\n", "", 0},
      {{"p2f-cli", "p2f", "-help"}, "&{true}\n", "", 0},
      {{"p2f-cli", "p2f", "--help=0"}, "&{false}\n", "", 0},
      {{"p2f-cli", "--version"}, "\n", "", 0},
      {{"p2f-cli", "p2f", "--version"}, "\n", "", 0},
      {{"p2f-cli", "-h"}, rootHelp, "", 0},
      {{"p2f-cli", "p2f", "--help"}, p2fHelp, "", 0},
      {{"p2f-cli", "p2f", "--bogus", "-h"}, p2fHelp, "", 0},
      {{"p2f-cli", "x"},
       "",
       "Usage: p2f-cli <command> [<args>]\nerror: invalid subcommand: x\n",
       255},
      {{"p2f-cli", "p2f", "x"},
       "",
       "Usage: p2f-cli p2f [--help]\nerror: too many positional arguments at 'x'\n",
       255},
      {{"/usr/bin/p2f-cli", "p2f", "-h=yes\n"},
       "",
       "Usage: p2f-cli p2f [--help]\nerror: error processing -h=yes\n: booleanFromWord: parsing "
       "\"yes\\n\": invalid syntax\n",
       255},
  };
  for (const entryCase& c : cases) {
    const runResult result = run(c.arguments);
    EXPECT_EQ(result.out, c.out) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(result.err, c.err) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(result.status, c.status) << ::testing::PrintToString(c.arguments);
  }
}

TEST(runProgram, answersAnEmptyArgumentVectorWithNil) {
  const runResult result = run({});
  EXPECT_EQ(result.out, "<nil>\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
}

// Storing the option three times must still give a single write, so no output may be made per
// token.
TEST(runProgram, writesTheRecordLineInOneWrite) {
  EXPECT_EQ(run({"p2f-cli"}).outWrites, 1);
  EXPECT_EQ(run({"p2f-cli", "p2f", "-h=1", "-h=0", "-h=T"}).outWrites, 1);
}

// The root command is named after the last element of the invocation path.
TEST(runProgram, namesTheRootAfterTheInvocationPath) {
  const std::pair<std::string, std::string> cases[] = {
      {"/usr/local/bin/tool", "tool"},
      {"dir/tool//", "tool"},
      {"//", "/"},
      {"", "."},
      {"a\\b:c", "a\\b:c"},
      {"we%sird name\n", "we%sird name\n"},
  };
  for (const auto& [path, name] : cases) {
    // If " <command>" were missing, `find` would give npos and `substr` the whole output, so the
    // comparison would fail rather than throw.
    const runResult result = run({path, "-h"});
    EXPECT_EQ(result.out.substr(0, result.out.find(" <command>")), "Usage: " + name) << path;
  }
}

TEST(runProgram, carriesLongTokensIntoTheReport) {
  const std::string token(131071, 'q');
  const runResult result = run({"p2f-cli", token});
  EXPECT_EQ(result.err,
            "Usage: p2f-cli <command> [<args>]\nerror: invalid subcommand: " + token + "\n");
  EXPECT_EQ(result.status, 255);
}

TEST(runProgram, walksManyTokens) {
  std::vector<std::string> arguments = {"p2f-cli", "p2f"};
  // Adds 200000 options after the two leading arguments. Only the last one is then replaced, so
  // the false result shows that the final value wins over 199999 true ones.
  arguments.resize(200002, "-h=1");
  arguments.back() = "-h=0";
  EXPECT_EQ(run(arguments).out, "&{false}\n");
  arguments.back() = "surplus";
  EXPECT_EQ(run(arguments).err,
            "Usage: p2f-cli p2f [--help]\nerror: too many positional arguments at 'surplus'\n");
}

}  // namespace
}  // namespace p2f::testing
