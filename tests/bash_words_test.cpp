#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "completion/bash_words.hpp"
#include "completion/readline_word.hpp"
#include "completion/request.hpp"
#include "tests/support/captured_stream.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/test_schema.hpp"

namespace p2f::testing {
namespace {

struct readWords {
  std::vector<std::string> words;
  std::size_t lastStart = 0;
};

std::optional<readWords> read(const std::string& line) {
  std::string out(line.size() + 1, '\x7f');
  const std::optional<completion::bashWords> got = completion::readBashWords(line, out.data());
  if (!got) {
    return std::nullopt;
  }
  readWords words{.words = {}, .lastStart = got->lastStart};
  std::size_t at = 0;
  for (std::size_t word = 0; word < got->count; ++word) {
    const std::size_t end = out.find('\0', at);
    EXPECT_NE(end, std::string::npos) << line;
    words.words.push_back(out.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

struct lineCase {
  std::string line;
  std::vector<std::string> words;
  std::size_t lastStart;
};

// What bash itself cannot show without running it: the substitutions kept
// whole, and the word at the end as typed so far.
TEST(bashWords, keepsSubstitutionsWholeAndReadsTheWordAtTheEndAsTyped) {
  const std::vector<lineCase> cases = {
      {"", {""}, 0},
      {"a b ", {"a", "b", ""}, 4},
      {"a  'b", {"a", "b"}, 3},
      {"a \"-h=t", {"a", "-h=t"}, 2},
      {"a $'--h\\x65", {"a", "--he"}, 2},
      {"a x\\", {"a", "x"}, 2},
      {"a \"x\\", {"a", "x"}, 2},
      {"a $", {"a", "$"}, 2},
      {"a $(: -h ) b", {"a", "$(: -h )", "b"}, 11},
      {"a $(x $(y \")\" ')') z) b", {"a", "$(x $(y \")\" ')') z)", "b"}, 22},
      {"a x`: -h `y", {"a", "x`: -h `y"}, 2},
      {"a <(x y) >(z)", {"a", "<(x y)", ">(z)"}, 9},
      {"a ${X:-a b}", {"a", "${X:-a b}"}, 2},
      {R"(a "$(x " y") ${z}")", {"a", "$(x \" y\") ${z}"}, 2},
      {"a $((1 + (2)))", {"a", "$((1 + (2)))"}, 2},
      {"~/p2f-cli $X *", {"~/p2f-cli", "$X", "*"}, 13},
      {"a b\\\nc", {"a", "bc"}, 2},
      {"a \\\n", {"a", ""}, 4},
      {R"(a $(x "\" `y` $(z) ${w}" \) `v`) b)",
       {"a", R"($(x "\" `y` $(z) ${w}" \) `v`))", "b"},
       33},
      {"a $'\\", {"a", ""}, 2},
      {"a $'\\c", {"a", "\\c"}, 2},
      {"a $'\\x4", {"a", "\x04"}, 2},
      {"a\nb", {"a", "b"}, 2},
      {"a $(x \"$y $\" $b $ ${c} ${d(}) b", {"a", "$(x \"$y $\" $b $ ${c} ${d(})", "b"}, 30},
  };
  for (const lineCase& test : cases) {
    const std::optional<readWords> got = read(test.line);
    if (!got) {
      ADD_FAILURE() << "'" << test.line << "' is not read";
      continue;
    }
    EXPECT_EQ(got->words, test.words) << test.line;
    EXPECT_EQ(got->lastStart, test.lastStart) << test.line;
  }
}

TEST(bashWords, aLineThatIsNotOneCommandsWordsIsNotRead) {
  for (const char* line :
       {"a; b",   "a | b",     "a && b",   "a > f",       "a < f",     "a (",       "a )",
        "a #x",   "a $(b",     "a `b",     "a ${b",       "a <(b",     "a \"$(b\"", "a $(b ')' c",
        "a \"`b", "a $(x \"y", "a $(x 'y", "a $(x \"$(y", "a $(x \"$", "a $(x $"}) {
    EXPECT_FALSE(read(line)) << line;
  }
  // A "#" inside a word begins no comment.
  EXPECT_TRUE(read("a b#c"));
}

struct replaceCase {
  std::string line;
  std::string typed;
  std::size_t start;
};

TEST(readlineWord, replacesBehindAnOpenQuoteOrTheLastBreakThatNothingProtects) {
  const std::string breaks = " \t\n\"'@><=;|&(:";
  const std::vector<replaceCase> cases = {
      {"p2f-cli p2f -h=", "", 15},
      // bash-completion's _command_offset passes "=" where readline's text
      // is empty, or the whole word where it is what follows the quote.
      {"p2f-cli p2f -h=", "=", 15},
      {"p2f-cli p2f -h=tr", "tr", 15},
      {"p2f-cli p2f \"-h=tr", "\"-h=tr", 13},
      {"p2f-cli p2f '-h=tr", "-h=tr", 13},
      {"p2f-cli p2f x\\=tr", "x\\=tr", 12},
      {"p2f-cli p2f \"x=\"tr", "\"x=\"tr", 12},
      {"p2f-cli p2f $'-h=", "-h=", 14},
      {"p2f-cli p2f a@b", "@b", 13},
      {"p2f-cli ", "", 8},
      {R"(p2f-cli p2f "a\"=)", R"("a\"=)", 13},
      // $2 may begin later than readline's rule says; it bounds the text.
      {"p2f-cli p2f -h=tr", "r", 16},
      {"p2f-cli p2f 'a\\b", "a\\b", 13},
      {"x", "xx", 0},
      // A $2 that is no end of the line bounds nothing.
      {"p2f-cli abc", "zz", 8},
      {"p2f-cli p2f --he", "x", 12},
      // Inside single quotes a backslash protects nothing: the quote ends
      // behind it, and the text begins behind the open double quote.
      {"X='a\\' p2f-cli p2f -h=\"t", "-h=\"t", 23},
  };
  for (const replaceCase& test : cases) {
    EXPECT_EQ(completion::readlineReplaceStart(test.line, breaks, test.typed), test.start)
        << test.line << " with $2 " << test.typed;
  }
  // readline keeps "$" in the text, where it breaks words.
  EXPECT_EQ(completion::readlineReplaceStart("p2f-cli a$b", " $", "$b"), 9U);
  // Where "=" breaks no word, the whole word is replaced.
  EXPECT_EQ(completion::readlineReplaceStart("p2f-cli p2f -h=t", " \t\n", "-h=t"), 12U);
}

// The answer to a request on the test schema: the words come from its
// schema, whatever the program's own declares.
std::string answered(const std::string& input, bool expectAnswer = true) {
  static const testSchema schema;
  testRoot record;
  capturedStream out;
  EXPECT_EQ(completion::answerRequest(input, schema.root, record, out.writer()), expectAnswer)
      << input;
  return out.text();
}

std::string bashRequest(const std::string& typed, const std::string& line,
                        const std::string& breaks = " \t\n\"'@><=;|&(:") {
  return std::string("bash\0", 5) + breaks + '\0' + typed + '\0' + line + '\0';
}

TEST(completionRequest, answersEachShellAsItsScriptNeeds) {
  // bash: what replaces readline's text, the kept part taken off.
  EXPECT_EQ(answered(bashRequest("tr", "p2f-cli p2f -h=tr")), "true\n");
  EXPECT_EQ(answered(bashRequest("=", "sudo-less p2f -h=")),
            std::string("1\nt\nT\nTRUE\ntrue\nTrue\n0\nf\nF\nFALSE\nfalse\nFalse\n"));
  EXPECT_EQ(answered(bashRequest("-h=tr", "p2f-cli p2f \"-h=tr")), "-h=true\n");
  EXPECT_EQ(answered(bashRequest("tr", "p2f-cli p2f -h=\"tr")), "true\n");
  EXPECT_EQ(answered(bashRequest("-h=tr", "p2f-cli p2f -h=tr", " ")), "-h=true\n");
  EXPECT_EQ(answered(bashRequest("", "X=1 Y=2 ~/bin/p2f-cli p2f ")),
            "-h\n--help\n--version\n--verbose\n-v\n");
  EXPECT_EQ(answered(bashRequest("", "./nope/p2f-cli x $(: -h ) ")), "-h\n--help\n");
  // Text to replace that begins before the word, or a kept part that is
  // no word of its own, offers nothing.
  EXPECT_EQ(answered(bashRequest("p2f-cli p2f", "p2f-cli p2f", "")), "");
  EXPECT_EQ(answered(bashRequest("b)", "p2f-cli p2f $(a=b)")), "");
  // A kept part that decodes to no start of the word offers nothing.
  EXPECT_EQ(answered(bashRequest("2f'", "p2f-cli $'p\\x32f'")), "");
  EXPECT_EQ(answered(bashRequest("", "p2f-cli $'p\\x32f' ")),
            "-h\n--help\n--version\n--verbose\n-v\n");
  // Only a name, then "=", assigns.
  EXPECT_EQ(answered(bashRequest("", "_a1= p2f-cli p2f ")),
            "-h\n--help\n--version\n--verbose\n-v\n");
  EXPECT_EQ(answered(bashRequest("", "1a=2 p2f-cli ")), "-h\n--help\n");
  EXPECT_EQ(answered(bashRequest("", "=2 p2f-cli ")), "-h\n--help\n");
  EXPECT_EQ(answered(bashRequest("", "AB p2f-cli ")), "-h\n--help\n");
  EXPECT_EQ(answered(bashRequest("", "A-B=1 p2f-cli ")), "-h\n--help\n");
  // The command word itself is not completed.
  EXPECT_EQ(answered(bashRequest("p2f", "p2f")), "");
  // zsh and fish: the words after the command word, then the word typed.
  EXPECT_EQ(answered(std::string("zsh\0p2f\0--v\0", 12)), "--version\n--verbose\n");
  EXPECT_EQ(answered(std::string("fish\0\0", 6)), "p2f\n");
  // Bytes are bytes: a word that is no UTF-8 is judged as the program
  // judges it.
  EXPECT_EQ(answered(std::string("fish\0\xff\0\0", 8)), "-h\n--help\n");
}

// Quotes and escapes read as bash reads them, each judged by what is offered
// behind them: the subcommand's words where the words before read as p2f,
// none where the line is still open.
TEST(completionRequest, readsQuotesAndEscapesAsBashDoes) {
  const std::string afterP2f = "-h\n--help\n--version\n--verbose\n-v\n";
  // Behind p2f and one word more, which the line takes only for a built-in
  // request.
  const std::string afterASurplusWord = "-h\n--help\n--version\n";
  struct lineCase {
    std::string typed;
    std::string line;
    std::string offered;
    bool read = true;
  };
  const std::vector<lineCase> cases = {
      // \u takes four hex digits, \U eight, an octal escape three.
      {"", "p2f-cli $'p\\u0032f' ", afterP2f},
      {"", "p2f-cli $'\\U000000702f' ", afterP2f},
      {"", "p2f-cli $'\\1602f' ", afterP2f},
      // A quote inside backquotes, or inside "..." inside $(...), opens
      // nothing outside them.
      {"-", "p2f-cli p2f `'` -", afterASurplusWord},
      {"-", "p2f-cli p2f $(x \"'\") -", afterASurplusWord},
      // "${" inside "..." nests: its own quote opens a string, so the line
      // is still open at the cursor.
      {"-", "p2f-cli p2f \"${x:-\" -", "", false},
  };
  for (const lineCase& test : cases) {
    EXPECT_EQ(answered(bashRequest(test.typed, test.line), test.read), test.offered) << test.line;
  }
}

// Substitutions nested deeper than any typed line, as another caller than
// bash may hand them over: nothing is offered, and nothing ends the engine.
TEST(completionRequest, deepNestingOffersNothing) {
  std::string line = "p2f-cli p2f ";
  for (int level = 0; level < 200000; ++level) {
    line += "\"$(";
  }
  EXPECT_EQ(answered(bashRequest("", line), false), "");
}

TEST(completionRequest, badInputOffersNothing) {
  for (const std::string& input :
       {std::string(), std::string("bash"), std::string("ksh\0p\0", 6),
        std::string("bash\0 \0\0", 8), std::string("bash\0 \0\0a\0b\0", 12),
        std::string("zsh\0", 4), std::string("zsh\0p2f", 7), bashRequest("", "p2f-cli a; b ")}) {
    EXPECT_EQ(answered(input, false), "");
  }
}

TEST(completionRequest, theEngineWritesNothingOnInputItCannotRead) {
  const char* engine = P2F_ENGINE_BINARY;
  for (const char* input : {"exec <&-", "printf 'tcsh\\0p\\0'", "printf 'bash\\0 \\0'",
                            R"(printf 'bash\0 \0\0a (\0')"}) {
    const std::string shell = std::string(input) + (input[0] == 'e' ? "; " : " | ") + "exec \"$0\"";
    const childResult got =
        runChild({.program = "/bin/sh", .arguments = {"sh", "-c", shell, engine}});
    EXPECT_EQ(got.out, "") << input;
    EXPECT_EQ(got.err, "") << input;
    EXPECT_EQ(got.status, 1) << input;
  }
}

// Under a file-size limit that its answer passes, the engine's write fails
// and the engine exits as it would have, as the program does: no SIGXFSZ.
TEST(completionRequest, theEngineOutlivesTheFileSizeLimit) {
  const char* engine = P2F_ENGINE_BINARY;
  const childResult got = runChild(
      {.program = "/bin/sh",
       .arguments = {"sh", "-c",
                     "f=\"$(mktemp)\"; ulimit -f 0; printf 'zsh\\0p2f\\0-\\0' | \"$0\" >\"$f\"; "
                     "s=$?; rm -f \"$f\"; echo $s",
                     engine}});
  EXPECT_EQ(got.out, "0\n");
  EXPECT_EQ(got.err, "");
}

// The pieces of the lines that bash itself reads: quotes of each kind,
// escapes, blanks and line feeds inside quotes, line continuations, and
// substitutions that print themselves (w, b and $v below), so that bash's
// words show them as the reader keeps them.
const std::vector<std::string> pieces = {
    "p2f",
    "-h=t",
    "'a b'",
    "''",
    "'\\'",
    "'\"'",
    "'x\ny'",
    "\"a b\"",
    "\"\"",
    R"("\"")",
    R"("\\")",
    R"("\x")",
    R"("\$")",
    "\"$\"",
    "\"'\"",
    "\"a\\\nb\"",
    "\"\n\"",
    R"("\`")",
    "\\ ",
    "\\\\",
    "\\'",
    "\\\"",
    "a\\\nb",
    "\\x",
    "\\$",
    R"($'a\x41\101\u00e9\n\t\'')",
    "$'a\\0b'c",
    R"($'\e\E\a\b\f\r\v\?\"\\')",
    R"($'\q\x\xZZ\u\U\-\8\x414')",
    R"($'\U1F600\u20ac\x7\08')",
    R"($'\cA\c?\ca\c[')",
    "$'\\777\\400'",
    R"($'\x0z'"y")",
    "$'\\u41\\u3b1'",
    "$\"t\"",
    R"(a'b'"c"\d$'e')",
    "$(w)",
    "$(w 1)",
    "$(w $(w))",
    "\"$(w 2)\"",
    "x$(w)'y'",
    "`b`",
    "\"`b`\"",
    "${v}",
    "${u- a}",
    "\"${v}x\"",
};

// How bash splits and dequotes each line: each line's words, each ending in
// a NUL byte, and a record separator after each line.
std::vector<std::vector<std::string>> bashsWords(const std::vector<std::string>& lines) {
  char folder[] = "/tmp/p2f-bash-words-XXXXXX";
  EXPECT_NE(mkdtemp(folder), nullptr);
  const std::string linesFile = std::string(folder) + "/lines";
  {
    std::ofstream file(linesFile, std::ios::binary);
    for (const std::string& line : lines) {
      file << line << '\0';
    }
  }
  // Each substitution expands to its own text: IFS empty and globbing off,
  // so that nothing splits it or matches it against file names.
  const std::string script =
      "w() { printf '$(w'; for a; do printf ' %s' \"$a\"; done; printf ')'; }\n"
      "b() { printf '`b`'; }\n"
      "v='${v}'; u='${u- a}'\n"
      "set -f; IFS=\n"
      "while read -r -d '' line; do eval \"printf '%s\\0' $line\"; printf '\\1\\0'; done <\"$1\"\n";
  const childResult got =
      runChild({.program = "/bin/bash", .arguments = {"bash", "-c", script, "bash", linesFile}});
  std::remove(linesFile.c_str());
  rmdir(folder);
  EXPECT_EQ(got.err, "");
  std::vector<std::vector<std::string>> words(1);
  std::size_t at = 0;
  while (at < got.out.size()) {
    const std::size_t end = got.out.find('\0', at);
    const std::string word = got.out.substr(at, end - at);
    at = end + 1;
    if (word == "\1") {
      words.emplace_back();
    } else {
      words.back().push_back(word);
    }
  }
  words.pop_back();
  return words;
}

TEST(bashWords, readsEveryLineOfPiecesAsBashDoes) {
  std::vector<std::string> lines;
  for (const std::string& first : pieces) {
    lines.push_back(first);
    for (const std::string& second : pieces) {
      for (const char* blank : {"", " ", "\t "}) {
        // Glued together only where bash would not read a variable
        // across them.
        if (*blank == '\0' && (first.ends_with('$') || first.ends_with("\\"))) {
          continue;
        }
        std::string line = first;
        line += blank;
        line += second;
        lines.push_back(line);
      }
    }
  }
  const std::vector<std::vector<std::string>> expected = bashsWords(lines);
  ASSERT_EQ(expected.size(), lines.size());
  std::size_t wrong = 0;
  for (std::size_t at = 0; at < lines.size(); ++at) {
    const std::optional<readWords> got = read(lines[at]);
    if (!got) {
      ADD_FAILURE() << "'" << lines[at] << "' is not read";
      continue;
    }
    if (got->words != expected[at] && ++wrong <= 20) {
      ADD_FAILURE() << "'" << lines[at] << "' reads otherwise than bash reads it";
      EXPECT_EQ(got->words, expected[at]);
    }
  }
  EXPECT_EQ(wrong, 0U) << "of " << lines.size() << " lines";
}

}  // namespace
}  // namespace p2f::testing
