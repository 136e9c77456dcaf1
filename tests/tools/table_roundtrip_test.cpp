// A real client reads vorn-table's output back: astropy parses the CSV, TSV
// and VOTable of three listings, and table_roundtrip.py compares every cell
// with the listing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "tools/listing_samples.h"

namespace vorn {

namespace {

using samples::lines;

const std::string kScript =
    std::filesystem::path(__FILE__).parent_path().string() + "/table_roundtrip.py";

TEST(TableRoundTrip, AstropyReadsEveryFormatBackWithTheSameValues) {
  std::string python = python_with_astropy("import astropy.io.votable, astropy.table");
  if (python.empty()) GTEST_SKIP() << "no python3 here can import astropy";

  TempDir dir;
  const std::vector<std::string> listings = {
      // Decimal degrees with numbers: two centre targets of an interactive
      // run, comments, a declination of exactly 0 and a negative magnitude.
      lines({"# the first field",
             "----Give Center: #Center: 10 -30",
             samples::kHeaderDegrees,
             samples::kRecordDegrees,
             "12345679 000.0000024-00.0000000  15  20 -0.50  3     .123      +.0      -.7   .0"
             "   .7 33 ;      0.01",
             "#--- 2 matches (120 tested)",
             "----Give Center: #Center: 12,30 -45 \"a\" & <b>",
             samples::kHeaderDegrees,
             "27425433 359.9999998+90.0000000 255 255 99.99 99 9999.999 +99999.9 -99999.9 51.1"
             " 51.1 33 ; 648000.00",
             "#+++Truncated to 1 out of 4 matches (9 tested)",
             "----Give Center: "}),
      // Sexagesimal with x/y; a zone target's records carry no projections.
      lines({"#Center: 2:17:10 -6:40", samples::kHeaderSexaNumberXY,
             samples::kRecordSexaNumberXY,
             "12345679 24:00:00.0000-90:00:00.000   0   0  0.00  2    0.000   -204.8    +20.4"
             "   .0   .0  2 ;  -1234.56  648000.00",
             "#--- 2 matches (3 tested)", "#VORN Zone 12", samples::kHeaderSexaNumberXY,
             "00000001 00:00:00.0006+00:00:00.001  15  20 12.34  3 1998.123    -12.3     +4.5"
             "  5.6   .7  5",
             "#--- 1 matches (1 tested)"}),
      // RA and SPD in mas, number targets.
      lines({"#VORN 12345678", samples::kHeaderMasNumber,
             "12345678  123456789 300000000  15  20 12.34  3 1998.123    -12.3     +4.5  5.6   .7"
             "  5",
             "#--- 1 matches (1 tested)", "#VORN 100,200", samples::kHeaderMasNumber,
             "00000100 1295999999         0   1   2  8.75 10    2.500      +.5    -99.9 12.3   .0"
             " 20",
             "00000101          0 648000000   1   2  8.75 10    2.500      +.5    -99.9 12.3   .0"
             " 20",
             "#--- 2 matches (101 tested)"}),
  };
  std::vector<std::string> args = {python, kScript, std::string(VORN_BIN_DIR) + "/vorn-table"};
  for (size_t i = 0; i < listings.size(); ++i) {
    std::string path = dir.path + "/listing" + std::to_string(i) + ".txt";
    write_file(path, listings[i]);
    args.push_back(path);
  }
  RunResult r = run_program(args);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("3 listings read back in 3 formats: all values agree"), std::string::npos)
      << r.out << r.err;
}

}  // namespace

}  // namespace vorn
