// The astrometry layer against astropy: astropy_compare.py computes
// astropy's answers at test time and compares them with what the layer
// gives for the same stars, epochs and centres.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/test_support.h"

namespace vorn {
namespace {

const std::string kScript =
    std::filesystem::path(__FILE__).parent_path().string() + "/astropy_compare.py";

TEST(AstrometryAgainstAstropy, MotionWithin50MicroarcsecAndFramesWithinTheirTolerance) {
  std::string python = python_with_astropy("import astropy.coordinates, astropy.time");
  if (python.empty()) GTEST_SKIP() << "no python3 here can import astropy";
  RunResult r = run_program({python, kScript, std::string(VORN_BIN_DIR) + "/astro_probe"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
}

}  // namespace
}  // namespace vorn
