/*
 * Tests the core text readers on tables of inputs, each case pinning both the value written and
 * the count or flags returned: unsigned and signed decimals, value pairs, number ranges, sky
 * positions and a saturating integer. The position reader also runs in four threads at once and
 * must give its single-threaded answer every time.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <thread>
#include <vector>

#include "core/parse.h"

namespace vorn {

namespace {

class ParseTest : public ::testing::Test {};

// The count covers digits and the decimal point only, so "1e3" still applies its exponent and
// gives 1000 with a count of 1. A sign or a leading blank stops the read, yet v is still set to 0.
TEST_F(ParseTest, UnsignedReadsDigitsAndFractionAndCountsOnlyThose) {
  struct Case {
    const char* text;
    double scale;
    double value;
    int count;
  } cases[] = {
      {"abc", 1.0, 0.0, 0},        {".5", 1.0, 0.5, 2},       {"1e3", 1.0, 1000.0, 1},
      {".", 1.0, 0.0, 1},          {"7.", 1.0, 7.0, 2},       {"12.5.3", 1.0, 12.5, 4},
      {"2.5e-1x", 1.0, 0.25, 3},   {"30", 1.0 / 60, 0.5, 2},  {"-5", 1.0, 0.0, 0},
      {" 5", 1.0, 0.0, 0},         {"", 1.0, 0.0, 0},
  };
  for (const Case& c : cases) {
    double v = -1.0;
    EXPECT_EQ(parse_unsigned(c.text, &v, c.scale), c.count) << c.text;
    EXPECT_DOUBLE_EQ(v, c.value) << c.text;
  }
}

// strtod would read "0x1A" as 26; a decimal reader sees the digit 0.
TEST_F(ParseTest, HexadecimalPrefixIsNotReadAsHex) {
  double v = -1.0;
  EXPECT_EQ(parse_unsigned("0x1A", &v), 1);
  EXPECT_EQ(v, 0.0);
  EXPECT_EQ(parse_unsigned("0X10", &v), 1);
  EXPECT_EQ(v, 0.0);
}

// Leading spaces and the sign are counted even with no digit after them; a tab is not skipped, and
// a blank after the sign ends the read, so "- 5" counts only the sign.
TEST_F(ParseTest, SignedCountsBlanksAndSignEvenWithoutDigits) {
  struct Case {
    const char* text;
    double value;
    int count;
  } cases[] = {
      {"  -", 0.0, 3}, {"+5", 5.0, 2}, {" -2.5x", -2.5, 5}, {"\t5", 0.0, 0}, {"", 0.0, 0}, {"- 5", 0.0, 1},
  };
  for (const Case& c : cases) {
    double v = -1.0;
    EXPECT_EQ(parse_signed(c.text, &v), c.count) << c.text;
    EXPECT_DOUBLE_EQ(v, c.value) << c.text;
  }
  // EXPECT_DOUBLE_EQ cannot tell -0.0 from 0.0, hence the check with signbit.
  double v = 0.0;
  parse_signed("  -", &v);
  EXPECT_TRUE(std::signbit(v)) << "a lone minus gives a negated zero";
}

// Bit 1 marks a first value and bit 2 a second. Later values fold in by quadrature: "3,4,5" gives
// b = sqrt(16 + 25) = 6.403, and "3,4 5,12" gives sqrt(34) and sqrt(160); a third pair is ignored.
TEST_F(ParseTest, PairReadsUpToTwoCyclesAndCombinesThem) {
  struct Case {
    const char* text;
    double scale;
    double a, b;
    int bits;
  } cases[] = {
      {"30", 1.0 / 60, 0.5, 0.0, 1},
      {",7", 1.0, 0.0, 7.0, 2},
      {"3,4", 1.0, 3.0, 4.0, 3},
      {"2x5", 1.0, 2.0, 5.0, 3},
      {"5,", 1.0, 5.0, 0.0, 1},
      {"", 1.0, 0.0, 0.0, 0},
      {"3,4,5", 1.0, 3.0, 6.4031242374328485, 3},
      {"3,4 5,12", 1.0, 5.830951894845301, 12.649110640673518, 3},
      {"-30,-20 ", 1.0, 30.0, -20.0, 3},
      {"1,2 3,4 9,9", 1.0, std::sqrt(10.0), std::sqrt(20.0), 3},
      {"2,5", 1.0 / 60, 2.0 / 60, 5.0 / 60, 3},
  };
  for (const Case& c : cases) {
    double a = -1.0, b = -1.0;
    EXPECT_EQ(parse_pair(c.text, &a, &b, c.scale), c.bits) << c.text;
    EXPECT_DOUBLE_EQ(a, c.a) << c.text;
    EXPECT_DOUBLE_EQ(b, c.b) << c.text;
  }
}

// A lone number fills both ends with its fraction cut, a trailing separator leaves 0, the ends are
// never reordered, and numbers past 32 bits give INT32_MIN.
TEST_F(ParseTest, NumberRangeTakesAnySeparatorAndTruncates) {
  struct Case {
    const char* text;
    int32_t first, second;
    int count;
  } cases[] = {
      {"1234567", 1234567, 1234567, 7}, {"100,200", 100, 200, 7},   {"100-200", 100, 200, 7},
      {"100,", 100, 0, 4},              {"100.9", 100, 100, 5},     {" 5", 0, 5, 2},
      {"200,100", 200, 100, 7},         {"", 0, 0, 0},              {"1e3", 1000, 3, 3},
      {"99999999999", INT32_MIN, INT32_MIN, 11},
  };
  for (const Case& c : cases) {
    int32_t first = -1, second = -1;
    EXPECT_EQ(parse_number_range(c.text, &first, &second), c.count) << c.text;
    EXPECT_EQ(first, c.first) << c.text;
    EXPECT_EQ(second, c.second) << c.text;
  }
}

// In these cases one RA component before a signed declination is degrees; otherwise RA is hours
// with sexagesimal parts, so "187.5 45.5" is (187.5 + 45.5/60) * 15 = 2823.875. A leading sign
// starts the declination, and "12h30m" stops after 12.
TEST_F(ParseTest, PositionReadsDegreesOrSexagesimal) {
  const double fourth = 1.0 / 60 / 60 / 60;
  struct Case {
    const char* text;
    double ra, dec;
    int count;
  } cases[] = {
      {"185.25+12.5", 185.25, 12.5, 11},
      {"185.25, -12.5", 185.25, -12.5, 13},
      {"12:30:00 -45:30:00", 187.5, -45.5, 18},
      {"12 30 00 -45 30 00", 187.5, -45.5, 18},
      {"0 42 44.3 +41 16 9", 10.684583333333332, 41.26916666666666, 18},
      {"12,30 +45", 187.5, 45.0, 9},
      {"12", 180.0, 0.0, 2},
      {"12.5 +30", 12.5, 30.0, 8},
      {"187.5 45.5", 2823.875, 0.0, 10},
      {"-12.5+3", 0.0, -12.5, 5},
      {"12h30m", 180.0, 0.0, 2},
      {"", 0.0, 0.0, 0},
      {"  10 -5 trailing", 10.0, -5.0, 8},
      {"1 2 3 4 -1 2 3 4", (1 + 2.0 / 60 + 3.0 / 3600 + 4 * fourth) * 15, -(1 + 2.0 / 60 + 3.0 / 3600 + 4 * fourth),
       16},
  };
  for (const Case& c : cases) {
    double ra = -1.0, dec = -1.0;
    EXPECT_EQ(parse_position(c.text, &ra, &dec), c.count) << c.text;
    EXPECT_DOUBLE_EQ(ra, c.ra) << c.text;
    EXPECT_DOUBLE_EQ(dec, c.dec) << c.text;
  }
}

// The sexagesimal reader weighed its components through one process-wide
// scale, so that positions read in several threads at once (the service's
// workers) could take each other's weights.
TEST_F(ParseTest, SexagesimalPositionsReadInSeveralThreadsAtOnceStayExact) {
  double want_ra = 0.0, want_dec = 0.0;
  parse_position("12 30 00 -45 30 00", &want_ra, &want_dec);
  ASSERT_DOUBLE_EQ(want_ra, 187.5);
  ASSERT_DOUBLE_EQ(want_dec, -45.5);
  // Atomic because all four readers bump the count concurrently; the joins come before the load so
  // that every increment is seen.
  std::atomic<int> wrong{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t) {
    readers.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        double ra = 0.0, dec = 0.0;
        parse_position("12 30 00 -45 30 00", &ra, &dec);
        if (ra != want_ra || dec != want_dec) ++wrong;
      }
    });
  }
  for (std::thread& r : readers) r.join();
  EXPECT_EQ(wrong.load(), 0);
}

// Unlike parse_signed, tabs are skipped; "- 5" gives 0, and overlong digit runs saturate rather
// than wrap.
TEST_F(ParseTest, LeadingIntegerSaturatesAtTheEndsOf32Bits) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {
      {"  42abc", 42},           {"-7", -7},  {"+3", 3}, {"abc", 0}, {"\t 12", 12}, {"- 5", 0}, {"", 0},
      {"99999999999", INT32_MAX}, {"-99999999999", INT32_MIN}, {"-2147483648", INT32_MIN},
      {"2147483647", INT32_MAX},
  };
  for (const Case& c : cases) EXPECT_EQ(leading_integer(c.text), c.value) << c.text;
}

}  // namespace

}  // namespace vorn
