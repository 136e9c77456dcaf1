/*
 * Tests the record and header lines: the worked star under each flag style, which flag bits change
 * a line, and that header labels stand over their columns. format_record is checked against
 * reference_line, an oracle built from printf formats and the field editors, over random values
 * spanning every field's type range and all 32 flag combinations. It also checks print_record
 * through the output buffer, and a long framing line written in a child process whose memory
 * requests are refused.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "output/fresh_state.h"
#include "output/format.h"
#include "core/console.h"
#include "core/run_state.h"
#include "support/test_support.h"

namespace vorn {

namespace {

// The flag word with the exact header and record text expected for example_star().
struct ExampleCase {
  int flags;
  const char* header;
  const char* record;
};

// The worked example star under the default flags, "s", "m" and "x".
const ExampleCase kExamples[] = {
    {6, "#1VORN       RA  (ICRS) Dec     +/- +/- VOmag No  Epoch    pmRA(mas/yr)pmDE  +/-  +/- Nc ;     r(\")",
     "12345678 034.2935524-06.6666667  15  20 12.34  3 1998.123    -12.3     +4.5  5.6   .7  5 ;     12.35"},
    {1, "#     RA  (ICRS) Dec       +/- +/- VOmag No  Epoch    pmRA(mas/yr)pmDE  +/-  +/- Nc ;     r(\")",
     "02:17:10.4526-06:40:00.000  15  20 12.34  3 1998.123    -12.3     +4.5  5.6   .7  5 ;     12.35"},
    {0x10, "#  RAmas(ICRS)SPD    +/- +/- VOmag No  Epoch    pmRA(mas/yr)pmDE  +/-  +/- Nc ;     r(\")",
     " 123456789 300000000  15  20 12.34  3 1998.123    -12.3     +4.5  5.6   .7  5 ;     12.35"},
    {8,
     "#   RA  (ICRS) Dec     +/- +/- VOmag No  Epoch    pmRA(mas/yr)pmDE  +/-  +/- Nc ;     x(\")      y(\")",
     "034.2935524-06.6666667  15  20 12.34  3 1998.123    -12.3     +4.5  5.6   .7  5 ;     -8.00      9.50"},
};

TEST(RecordLine, WorkedExampleForEachStyle) {
  for (const ExampleCase& c : kExamples) {
    EXPECT_EQ(std::string(edit_header(c.flags)), c.header) << "flags " << c.flags;
    EXPECT_EQ(std::string(edit_record(example_star(), c.flags)), c.record) << "flags " << c.flags;
  }
}

// dist = -1 drops the " ;" part entirely, so the line ends at the Nc column.
TEST(RecordLine, EndsAfterNcWhenNoDistanceWasComputed) {
  StarRecord r = example_star();
  r.dist = -1;
  EXPECT_EQ(std::string(edit_record(r, 6)),
            "12345678 034.2935524-06.6666667  15  20 12.34  3 1998.123    -12.3     +4.5  5.6   .7  5");
  // Bit 0x08 asks for x and y, but a record without a distance has none.
  EXPECT_EQ(std::string(edit_record(r, 6 | kEditXY)), std::string(edit_record(r, 6)));
}

// Only bits 0x01, 0x02, 0x08 and 0x10 change a line; 0x11 acts as 0x10.
TEST(RecordLine, OnlyFourFlagBitsMatter) {
  // Each of the 64 flag words must print exactly as its canonical form. Example: 0x35 keeps 0x11,
  // then mas wins and it becomes 0x10.
  const StarRecord r = example_star();
  for (int flags = 0; flags < 64; ++flags) {
    int canonical = flags & (kEditSexa | kEditNumber | kEditXY | kEditMas);
    if (canonical & kEditMas) canonical &= ~kEditSexa;
    EXPECT_EQ(std::string(edit_header(flags)), std::string(edit_header(canonical))) << flags;
    EXPECT_EQ(std::string(edit_record(r, flags)), std::string(edit_record(r, canonical))) << flags;
  }
}

TEST(HeaderLine, CentresThePositionLabelOverTheColumns) {
  struct Case {
    int flags;
    const char* start;  // up to the errors label
  } cases[] = {
      {kEditMas | kEditNumber, "#1VORN      RAmas(ICRS)SPD    +/-"},
      {kEditMas, "#  RAmas(ICRS)SPD    +/-"},
      {kEditSexa | kEditNumber, "#1VORN         RA  (ICRS) Dec       +/-"},
      {kEditSexa, "#     RA  (ICRS) Dec       +/-"},
      {kEditNumber, "#1VORN       RA  (ICRS) Dec     +/-"},
      {0, "#   RA  (ICRS) Dec     +/-"},
  };
  // Only the part up to the errors label is compared, since the tail does not depend on the
  // position style.
  for (const Case& c : cases) {
    EXPECT_EQ(std::string(edit_header(c.flags)).substr(0, strlen(c.start)), c.start) << c.flags;
  }
}

// Each part of the header stands over its columns: the distance label
// starts where the record line's distance column starts.
TEST(HeaderLine, PartsStandOverTheRecordColumns) {
  // With no distance, the record line ends where the header's " ;" begins. The VOmag label must
  // start at the magnitude text "12.34".
  StarRecord r = example_star();
  r.dist = -1;
  for (int flags = 0; flags < 32; ++flags) {
    const std::string header = edit_header(flags);
    const std::string line = edit_record(r, flags);
    EXPECT_EQ(header.find(" ;"), line.size()) << flags;
    EXPECT_EQ(header.find("VOmag"), line.find("12.34")) << flags;
  }
}

// The oracle for the integer columns: the quoted format strings through
// snprintf, and the point put in by string surgery.
std::string conv(const char* format, int value) {
  // The format's leading blank and padding become part of the expected text.
  char buf[64];
  snprintf(buf, sizeof buf, format, value);
  return buf;
}
// Example: " %+7d" of -123 gives "    -123", and the point makes it "    -12.3". A single digit
// gives "+.5", matching put_tenths.
std::string tenths(const char* format, int value) {
  // The digits with a point before the last one.
  const std::string digits = conv(format, value);
  std::string s = digits.substr(0, digits.size() - 1);
  s += '.';
  s += digits.back();
  return s;
}
std::string editor_text(int n, const char* buf) { return std::string(buf, static_cast<size_t>(n)); }

// Rebuilds the line field by field in record order. Only the sexagesimal and mas bits reach the
// position editors, which resolve 0x11 themselves. The distance part appears only when dist >= 0,
// and x and y replace it under kEditXY.
std::string reference_line(const StarRecord& r, int flags) {
  char b[64];
  const int style = flags & (kEditSexa | kEditMas);
  std::string s;
  if (flags & kEditNumber) s += conv("%08d ", r.number);
  s += editor_text(edit_ra(b, r.ra, style), b);
  s += editor_text(edit_spd(b, r.spd, style), b);
  s += conv(" %3d", r.sig_ra) + conv(" %3d", r.sig_dec) + " ";
  s += editor_text(edit_mag(b, r.mag), b);
  s += conv(" %2d ", r.nobs);
  s += editor_text(edit_epoch(b, r.epoch), b);
  s += tenths(" %+7d", r.pm_ra) + tenths(" %+7d", r.pm_dec);
  s += tenths(" %3d", r.sig_pm_ra) + tenths(" %3d", r.sig_pm_dec);
  s += conv(" %2d", r.ncat);
  if (r.dist >= 0) {
    s += " ; ";
    if (flags & kEditXY) {
      s += editor_text(edit_dist(b, r.x), b) + " " + editor_text(edit_dist(b, r.y), b);
    } else {
      s += editor_text(edit_dist(b, r.dist), b);
    }
  }
  return s;
}

// Values of every size: typical ones, the edges of the column widths, and
// the whole range of the field's type.
template <typename T>
T wide_value(std::mt19937& rng) {
  // An edge that does not fit T becomes 0. For example, 1000 as uint8_t becomes 0.
  static const int64_t edges[] = {0, -1, 1, 9, 10, 99, 100, 999, 1000, -9, -10, -99, -100, 999999, 1000000,
                                  -999999, -1000000, 9999999, 99999999, 100000000, -9999999};
  std::uniform_int_distribution<int64_t> full(std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
  std::uniform_int_distribution<int64_t> small(-2000, 2000);
  // One of four picks at random: a column edge, a small value, a type extreme, or any value of T.
  switch (rng() % 4) {
    case 0: {
      int64_t e = edges[rng() % (sizeof edges / sizeof edges[0])];
      if (e < std::numeric_limits<T>::min() || e > std::numeric_limits<T>::max()) e = 0;
      return static_cast<T>(e);
    }
    case 1:
      // Clamping keeps unsigned types at 0 or above; for uint8_t the negative half all becomes 0.
      return static_cast<T>(std::clamp<int64_t>(small(rng), std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
    case 2: return rng() % 2 ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
    default: return static_cast<T>(full(rng));
  }
}

TEST(RecordLine, IntegerColumnsMatchTheFormatStringsForAllFlags) {
  std::mt19937 rng(2024);
  for (int i = 0; i < 3000; ++i) {
    StarRecord r{};
    r.number = wide_value<int32_t>(rng);
    r.ra = wide_value<int32_t>(rng);
    r.spd = wide_value<int32_t>(rng);
    r.sig_ra = wide_value<int16_t>(rng);
    r.sig_dec = wide_value<int16_t>(rng);
    r.mag = wide_value<int16_t>(rng);
    r.nobs = wide_value<uint8_t>(rng);
    r.epoch = wide_value<int32_t>(rng);
    r.pm_ra = wide_value<int32_t>(rng);
    r.pm_dec = wide_value<int32_t>(rng);
    r.sig_pm_ra = wide_value<int16_t>(rng);
    r.sig_pm_dec = wide_value<int16_t>(rng);
    r.ncat = wide_value<uint8_t>(rng);
    // One record in three has no distance, to cover the line that ends after Nc.
    r.dist = rng() % 3 ? wide_value<int32_t>(rng) : -1;
    r.x = wide_value<int32_t>(rng);
    r.y = wide_value<int32_t>(rng);
    for (int flags = 0; flags < 32; ++flags) {
      // Sixteen '#' bytes past the longest allowed line detect any write beyond the returned
      // length.
      char line[kRecordLineMax + 16];
      memset(line, '#', sizeof line);
      const int n = format_record(line, r, flags);
      ASSERT_LE(n, kRecordLineMax);
      ASSERT_EQ(std::string(line, static_cast<size_t>(n)), reference_line(r, flags)) << "flags " << flags;
      for (size_t k = static_cast<size_t>(n); k < sizeof line; ++k) ASSERT_EQ(line[k], '#') << "wrote past the line";
    }
  }
}

TEST(RecordLine, OutOfRangeMagnitudeAndEpochKeepTheColumns) {
  StarRecord r = example_star();
  const std::string normal = edit_record(r, 6);
  r.mag = -1234;
  r.epoch = 12345678;
  const std::string odd = edit_record(r, 6);
  ASSERT_EQ(odd.size(), normal.size());
  // In a flag-6 line the number, RA, SPD and both error columns end at offset 40. The stars must
  // fill the same five and eight characters, followed by the usual blanks.
  EXPECT_EQ(odd.substr(40, 19), "*****  3 ********  ");
}

TEST(PrintRecord, WritesSexagesimalWithNumberAndGoesOn) {
  TestEngine t;
  out_take_buffered();
  t.settings.edit_flags = kEditMas;  // the default visitor ignores the run's flags
  StarRecord r = example_star();
  // print_record returns 1 so the walk goes on, and its line uses sexagesimal with the number even
  // though edit_flags asks for mas.
  EXPECT_EQ(print_record(t.out, &r), 1);
  EXPECT_EQ(out_take_buffered(), std::string(edit_record(r, kEditSexa | kEditNumber)) + "\n");
}

// A target text of 10 kB needs more room than a framing line is formatted in
// on the stack; the line went missing without a word when memory was
// refused.
TEST(FramingLine, LongTargetLineIsWrittenWhenMemoryIsRefused) {
#ifdef VORN_TEST_UNDER_ASAN
  GTEST_SKIP() << "an address-space limit cannot be set under AddressSanitizer";
#else
  // EXPECT_EXIT runs the body in a child, so refusing memory there leaves the test process intact.
  const std::string target(10000, '1');
  // Example: the 10 characters of "#Center: \n" plus 10000 target characters give 10010 bytes. The
  // child exits 0 only if the buffer holds exactly that many.
  const size_t line_length = std::strlen("#Center: \n") + target.size();
  EXPECT_EXIT(
      {
        out_take_buffered();
        refuse_further_memory();
        out_printf("#Center: %s\n", target.c_str());
        _exit(out_buffer.used == line_length ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
#endif
}

}  // namespace

}  // namespace vorn
