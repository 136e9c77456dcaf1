// --help and --version of every program: the text on standard output and
// status 0, or a failure when standard output cannot take it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace vorn {

namespace {

const char* const kPrograms[] = {"vorn", "vorn-mkcat", "vorn-table", "vorn-chart"};

std::string path_of(const std::string& program) { return std::string(VORN_BIN_DIR) + "/" + program; }

TEST(HelpAndVersion, EveryProgramWritesThemOnStandardOutputWithStatusZero) {
  for (const std::string program : kPrograms) {
    const RunResult help = run_program({path_of(program), "--help"});
    EXPECT_EQ(help.status, 0) << program;
    EXPECT_EQ(help.out.rfind("Usage: " + program + " ", 0), 0u) << program << ":\n" << help.out;
    EXPECT_EQ(help.err, "") << program;

    const RunResult version = run_program({path_of(program), "--version"});
    EXPECT_EQ(version.status, 0) << program;
    EXPECT_EQ(version.out, program + " " VORN_VERSION "\n") << program;
    EXPECT_EQ(version.err, "") << program;
  }
}

TEST(HelpAndVersion, TheHelpTextNamesBothOptions) {
  for (const std::string program : kPrograms) {
    if (program == "vorn") continue;  // vorn's usage text is fixed; its manual names them
    const RunResult help = run_program({path_of(program), "--help"});
    EXPECT_NE(help.out.find("--help"), std::string::npos) << program;
    EXPECT_NE(help.out.find("--version"), std::string::npos) << program;
  }
}

// A text that could not be written is not reported as given.
TEST(HelpAndVersion, AWriteErrorOnStandardOutputIsAFailure) {
  for (const std::string program : kPrograms) {
    for (const char* option : {"--help", "--version"}) {
      const RunResult r =
          run_program({"/bin/sh", "-c", "exec \"$0\" \"$1\" > /dev/full", path_of(program), option});
      EXPECT_NE(r.status, 0) << program << " " << option;
      EXPECT_EQ(r.err.rfind("****", 0), 0u) << program << " " << option << ": " << r.err;
    }
  }
}

}  // namespace

}  // namespace vorn
