// Progress bars: shown on a terminal by the programs that can run for more
// than a second, kept out of what they report, and never shown off a
// terminal or by the filters.
#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"
#include "tools/mkcat/generator.h"
#include "tools/terminal_run.h"
#include "tools/tool_run.h"

namespace vorn {

namespace {

// What the check writes to take its bar off the line before a report line.
const std::string kEraseBar = "\r" + std::string(22, ' ') + "\r";

class Progress : public testing::Test {
 protected:
  void SetUp() override {
    GenConfig cfg;
    cfg.zones = {1, 12, 13};
    ASSERT_EQ(write_catalogue(cfg, dir_.path), 0);
  }
  TempDir dir_;
};

TEST_F(Progress, TheCheckDrawsItsBarOnATerminalAndTakesItOffBeforeEachLine) {
  TerminalRun t = run_on_terminal({VORN_MKCAT_EXE, "--check", "-z", "1,12,13", dir_.path});
  EXPECT_EQ(t.status, 0) << t.screen;
  EXPECT_NE(t.screen.find("  2% z001 [..........]\r"), std::string::npos) << t.screen;
  EXPECT_NE(t.screen.find("100% z013 [##########]\r"), std::string::npos) << t.screen;
  for (const char* line : {"z012   17", "z013   17", "3 zones checked"}) {
    EXPECT_NE(t.screen.find(kEraseBar + line), std::string::npos) << line << "\n" << t.screen;
  }
}

TEST_F(Progress, NoBarWithQuietOrOffATerminal) {
  RunResult piped = run_program({VORN_MKCAT_EXE, "--check", "-z", "1,12,13", dir_.path});
  ASSERT_EQ(piped.status, 0);
  EXPECT_EQ(piped.err, "");
  TerminalRun quiet = run_on_terminal({VORN_MKCAT_EXE, "--check", "-q", "-z", "1,12,13", dir_.path});
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.screen, piped.out);
}

TEST_F(Progress, TheGeneratorDrawsItsBarOnATerminal) {
  TempDir out;
  TerminalRun t = run_on_terminal({VORN_MKCAT_EXE, "-z", "168-169", out.path});
  EXPECT_EQ(t.status, 0) << t.screen;
  EXPECT_NE(t.screen.find("100% z169"), std::string::npos) << t.screen;
}

// The filters write the very table or drawing being read: a bar on their
// terminal would land inside it.
TEST_F(Progress, TheFiltersNeverDrawABar) {
  RunResult listing = run_program({VORN_EXE, "-r", "5", "-c", "10", "-84.2"}, "", {"VORNroot=" + dir_.path});
  ASSERT_EQ(listing.status, 0) << listing.err;
  std::string file = dir_.path + "/listing.txt";
  write_file(file, listing.out);
  const char* sh = "/bin/sh";
  for (const char* tool : {"vorn-table", "vorn-chart"}) {
    SCOPED_TRACE(tool);
    std::string exe = std::string(VORN_BIN_DIR) + "/" + tool;
    TerminalRun t = run_on_terminal({sh, "-c", "exec \"$0\" < \"$1\"", exe, file});
    EXPECT_EQ(t.status, 0) << t.screen;
    EXPECT_EQ(t.screen.find('\r'), std::string::npos) << t.screen;
  }
}

}  // namespace

}  // namespace vorn
