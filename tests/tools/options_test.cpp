// The option-table parser of the companion programs, in both of its styles:
// each argument list is read to its end, and the rows, values, operands and
// messages met on the way are compared with what the program must see.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/common/options.h"

namespace vorn {
namespace {

enum Row { kSwitch, kValue, kWord };

constexpr tools::OptionSpec kWordsRows[] = {
    {"--switch", "-s", nullptr, "a switch"},
    {"--value", "-v", "V", "an option with a value"},
};
constexpr tools::OptionSpec kLettersRows[] = {
    {nullptr, "-s", nullptr, "a switch"},
    {nullptr, "-v", "V", "an option with a value"},
    {"--word", nullptr, nullptr, "a switch named whole"},
};
constexpr tools::OptionTable kWords{"prog", "prog [options]", kWordsRows, 2};
constexpr tools::OptionTable kLetters{"prog", nullptr, kLettersRows, 3, tools::OptionStyle::kLetters,
                                      "Usage: prog [-s] [-v V] [--word] DIR\n"};

// What reading the arguments gave, one token per return: "s", "v=1",
// "word", "operand:x", "help", "error"; reading stops after help or error.
struct Read {
  std::string tokens;
  std::string err;
};

Read read_all(const tools::OptionTable& table, std::vector<std::string> args) {
  args.insert(args.begin(), "./prog");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  tools::ArgCursor cursor{static_cast<int>(argv.size()), argv.data()};
  Read r;
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  for (;;) {
    const char* value = nullptr;
    const int row = tools::next_option(cursor, table, &value);
    if (row == tools::kOptionsEnd) break;
    if (!r.tokens.empty()) r.tokens += ' ';
    if (row == tools::kOptionsOperand) {
      r.tokens += std::string("operand:") + value;
    } else if (row == tools::kOptionsHelp) {
      r.tokens += "help";
      break;
    } else if (row < 0) {
      r.tokens += "error";
      break;
    } else {
      r.tokens += row == kSwitch ? "s" : row == kValue ? std::string("v=") + value : "word";
    }
  }
  testing::internal::GetCapturedStdout();
  r.err = testing::internal::GetCapturedStderr();
  return r;
}

struct Case {
  std::vector<std::string> args;
  const char* tokens;
  const char* err_start;  // "" when nothing is printed on standard error
};

void expect_reads(const tools::OptionTable& table, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    Read r = read_all(table, c.args);
    EXPECT_EQ(r.tokens, c.tokens);
    EXPECT_EQ(r.err.rfind(c.err_start, 0), 0u) << r.err;
    if (c.err_start[0] == '\0') {
      EXPECT_EQ(r.err, "");
    }
  }
}

TEST(ToolOptions, WordsAreNamedWholeAndTakeTheirValueAttachedOrNext) {
  expect_reads(kWords, {
      {{"-s", "--value", "1", "-v", "-2", "--value=a=b", "--switch"}, "s v=1 v=-2 v=a=b s", ""},
      {{"-sv", "1"}, "error", "****prog: unknown option: -sv\nUsage: prog [options]\n"},
      {{"-v1"}, "error", "****prog: unknown option: -v1\n"},
      {{"--switch=1"}, "error", "****prog: option takes no value: --switch=1\n"},
      {{"-s", "--value"}, "s error", "****prog: option needs a value: --value\n"},
      {{"dir"}, "error", "****prog: unexpected argument: dir\n"},
      {{"-"}, "error", "****prog: unexpected argument: -\n"},
      {{"-s", "-h", "-x"}, "s help", ""},
      {{"-x", "--help"}, "error", "****prog: unknown option: -x\n"},
  });
}

TEST(ToolOptions, LettersAreReadAsGetoptReadsThem) {
  expect_reads(kLetters, {
      {{"-sv1", "dir", "-v", "-2", "--word", "-s"}, "s v=1 operand:dir v=-2 word s", ""},
      {{"-svs", "-v", "--word"}, "s v=s v=--word", ""},
      {{"a", "--", "-s", "--word", "--"}, "operand:a operand:-s operand:--word operand:--", ""},
      {{"-", "-s"}, "operand:- s", ""},
      {{"-sx"}, "s error", "./prog: invalid option -- 'x'\nUsage: prog [-s] [-v V] [--word] DIR\n"},
      {{"--other"}, "error", "./prog: invalid option -- '-'\n"},
      {{"--word=1"}, "error", "./prog: invalid option -- '-'\n"},
      {{"dir", "-v"}, "operand:dir error", "./prog: option requires an argument -- 'v'\n"},
      {{"-sh", "-x"}, "s help", ""},
      {{"-x", "-h"}, "error", "./prog: invalid option -- 'x'\n"},
      // --help and --version answer before any other option is read, but
      // not after "--", where they are operands.
      {{"-x", "--help"}, "help", ""},
      {{"-v", "--version"}, "help", ""},
      {{"--", "--help"}, "operand:--help", ""},
  });
}

}  // namespace
}  // namespace vorn
