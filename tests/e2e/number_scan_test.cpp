// Star-number targets read from the input: each tests every record to the
// end of the catalogue after its star, and says so in its summary line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/store.h"
#include "support/test_support.h"
#include "tools/mkcat/generator.h"

namespace vorn {

namespace {

TEST(NumberScanE2E, InputNumbersCountEveryRecordToTheEndOfTheCatalogue) {
  // Zones 160 to 169, the end of the catalogue: every walk from them runs to
  // star 27425433.
  TempDir dir;
  GenConfig cfg;
  cfg.zones = {160, 161, 162, 163, 164, 165, 166, 167, 168, 169};
  ASSERT_EQ(write_catalogue(cfg, dir.path), 0);
  const std::vector<int32_t> numbers = {zone_start[159], zone_start[165] + 17, zone_start[159] + 40, 27425433,
                                        zone_start[162]};
  std::string input;
  for (int32_t n : numbers) input += std::to_string(n) + "\n";
  RunResult r = run_program({VORN_EXE, "-i"}, input, {"VORNroot=" + dir.path});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  std::string summaries;
  for (size_t at = r.out.find("#--- "); at != std::string::npos; at = r.out.find("#--- ", at + 1)) {
    summaries += r.out.substr(at, r.out.find('\n', at) - at + 1);
  }
  std::string want;
  for (int32_t n : numbers) want += "#--- 1 matches (" + std::to_string(kCatalogueStars + 1 - n) + " tested)\n";
  EXPECT_EQ(summaries, want);
}

}  // namespace

}  // namespace vorn
