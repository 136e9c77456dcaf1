// The real executable's texts, streams and exit statuses for its command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/cli.h"
#include "support/test_support.h"

namespace vorn {

namespace {

// Puts VORN_EXE in front as argv[0], so each case lists only the options; run_program returns the
// exit status and the captured standard output and error.
RunResult vorn(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {VORN_EXE};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_program(argv);
}

// The expected behaviour is spread over streams: no arguments and -h both write the short text on
// standard error (status 1 and 0), --help writes the long text on standard output even after -m 5,
// and -HELP or -Hx writes the column text even after -v.
TEST(CommandLineE2E, HelpTextsGoToTheirStreamsWithTheirStatus) {
  const std::string usage_and_summary = std::string(kUsageText) + kOptionSummary;
  const std::string help = usage_and_summary + kLongOptionText;
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out, err;
  } cases[] = {
      {{}, 1, "", usage_and_summary},
      {{"-h"}, 0, "", usage_and_summary},
      {{"--help"}, 0, help, ""},
      {{"-m", "5", "--help"}, 0, help, ""},
      {{"--version"}, 0, "vorn " VORN_VERSION "\n", ""},
      {{"-hx", "-m"}, 0, "", usage_and_summary},
      {{"-HELP"}, 0, kColumnText, ""},
      {{"-Hx"}, 0, kColumnText, ""},
      {{"-v", "-HELP", "-x"}, 0, kColumnText, ""},
  };
  for (const Case& c : cases) {
    RunResult r = vorn(c.args);
    // The first argument, or "(none)" for an empty list, labels each failure so the failing case
    // can be found.
    std::string text = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(r.status, c.status) << text;
    EXPECT_EQ(r.out, c.out) << text;
    EXPECT_EQ(r.err, c.err) << text;
  }
}

// Every refusal must give status 1, write nothing on standard output, and write the message
// followed by the whole usage text on standard error. A string of 16384 characters is one more
// than the stated limit of 16383.
TEST(CommandLineE2E, OptionErrorsPrintTheirMessageAndTheUsageText) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"-5"}, "****Unknown argument: -5\n"},
      {{"-"}, "****Unknown argument: -\n"},
      {{"abc"}, "****Unknown argument: abc\n"},
      {{""}, "****Unknown argument: \n"},
      {{"-wholesky"}, "****Unknown argument: -wholesky\n"},
      {{"--helpme"}, "****Unknown argument: --helpme\n"},
      {{"--"}, "****Unknown argument: --\n"},
      {{"12", "3", "4"}, "****Unknown argument: 4\n"},
      {{"-lq", "1"}, "****Unknown field in -lq\n"},
      {{"-sq"}, "****Unknown field in -s -sq\n"},
      {{"-s", "m-"}, "****Unknown field in -s m-\n"},
      {{"-e", "xq"}, "****Bad argument: -e 'q'\n"},
      {{"-c"}, "****Unspecified center in -c argument\n"},
      {{"-m"}, "****Missing value after -m\n"},
      {{"-c", std::string(16384, '1')}, "****Center too long in -c argument (at most 16383 characters)\n"},
  };
  for (const Case& c : cases) {
    RunResult r = vorn(c.args);
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_EQ(r.out, "") << c.message;
    EXPECT_EQ(r.err, c.message + kUsageText);
  }
}

// Unlike the option errors, an unreadable -f file prints only the path and the system message,
// with no usage text, because standard error is compared exactly.
TEST(CommandLineE2E, UnreadableInputFileGivesTheSystemMessage) {
  TempDir dir;
  const std::string missing = dir.path + "/no-such-file";
  RunResult r = vorn({"-f", missing});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, missing + ": No such file or directory\n");

  // The directory itself opens as a path but cannot be read as input, which gives the second
  // system message.
  r = vorn({"-f", dir.path});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, dir.path + ": Is a directory\n");
}

}  // namespace

}  // namespace vorn
