// The README's example chart is what the README's own command draws on the
// sample catalogue (vorn-mkcat's defaults): the picture can be reproduced.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/test_support.h"

namespace vorn {

namespace {

const std::filesystem::path kSourceDir =
    std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();

TEST(ChartExample, ReadmeCommandDrawsTheReadmePictureAgain) {
  const std::string vorn_args = "-e ix -r 3 -c 187.5 -59.7";
  const std::string chart_args = "-r 3 --labels";
  std::string readme = read_file(kSourceDir / "README.md");
  ASSERT_NE(readme.find("vorn " + vorn_args + " | vorn-chart " + chart_args + " > chart.svg"),
            std::string::npos)
      << "the README shows another command";
  ASSERT_NE(readme.find("(docs/chart-example.svg)"), std::string::npos);

  // The cone (dec -59.7, 3') lies inside zone 61, south polar distance 30 to
  // 30.5 degrees; the generator writes a zone alone with the very bytes it
  // has in the whole catalogue, so that zone is all the command reads.
  TempDir dir;
  RunResult mkcat = run_program({VORN_MKCAT_EXE, "-q", "-z", "61", dir.path});
  ASSERT_EQ(mkcat.status, 0) << mkcat.err;
  std::string bin = VORN_BIN_DIR;
  RunResult drawn = run_program({"/bin/sh", "-c",
                                 "\"$0/vorn\" " + vorn_args + " | \"$0/vorn-chart\" " + chart_args, bin},
                                "", {"VORNroot=" + dir.path});
  ASSERT_EQ(drawn.status, 0) << drawn.err;
  EXPECT_EQ(drawn.err, "");
  EXPECT_EQ(drawn.out, read_file(kSourceDir / "docs" / "chart-example.svg"))
      << "regenerate docs/chart-example.svg with the README's command on the sample catalogue";
}

}  // namespace

}  // namespace vorn
