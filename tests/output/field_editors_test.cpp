/*
 * Tests the fixed-width column editors for position, magnitude, epoch and distance, and the tenths
 * helper used for proper motions. Each editor writes into a caller's buffer and returns how many
 * characters it wrote. run_editor surrounds every call with guard bytes, so any write outside the
 * reported span fails the test. Small wrappers bind each position style, so one function-pointer
 * type serves both the worked-value tables and the seeded random sweeps, which compare against
 * closed forms rebuilt with snprintf.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "output/format_digits.h"
#include "output/format.h"

namespace vorn {

namespace {

using Editor = int (*)(char*, int32_t);

// Runs an editor between guard bytes and returns its text; fails the test if
// it wrote outside the characters it reports.
std::string run_editor(Editor editor, int32_t value) {
  // Eight guard bytes sit before the column. Because n is capped at 40, at least sixteen sit after
  // it, and every byte outside [8, 8+n) must still read '#'.
  char buf[64];
  memset(buf, '#', sizeof buf);
  int n = editor(buf + 8, value);
  EXPECT_GT(n, 0);
  EXPECT_LE(n, 40);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(buf[i], '#') << "wrote before its column, value " << value;
  for (int i = 8 + n; i < 64; ++i) EXPECT_EQ(buf[i], '#') << "wrote past its column, value " << value;
  return std::string(buf + 8, static_cast<size_t>(n));
}

// Binding the style argument gives every position editor the Editor signature that run_editor and
// expect_styles take.
int ra_mas(char* d, int32_t v) { return edit_ra(d, v, kStyleMas); }
int ra_sexa(char* d, int32_t v) { return edit_ra(d, v, kStyleSexa); }
int ra_deg(char* d, int32_t v) { return edit_ra(d, v, kStyleDegrees); }
int spd_mas(char* d, int32_t v) { return edit_spd(d, v, kStyleMas); }
int spd_sexa(char* d, int32_t v) { return edit_spd(d, v, kStyleSexa); }
int spd_deg(char* d, int32_t v) { return edit_spd(d, v, kStyleDegrees); }

// One raw value with its expected text in the milliarcsecond, sexagesimal and decimal-degree
// styles.
struct PositionCase {
  int32_t value;
  const char* mas;
  const char* sexa;
  const char* deg;
};

void expect_styles(const PositionCase& c, Editor mas, Editor sexa, Editor deg) {
  EXPECT_EQ(run_editor(mas, c.value), c.mas) << c.value;
  EXPECT_EQ(run_editor(sexa, c.value), c.sexa) << c.value;
  EXPECT_EQ(run_editor(deg, c.value), c.deg) << c.value;
}

// Trace for 123456789 in sexagesimal: t = (246913578+2)/3 = 82304526 tenth-milliseconds, which is
// 2 h, 17 min, 10 s and 4526, giving 02:17:10.4526. The rounding up can reach 24:00:00.0000 at the
// top of the range.
TEST(EditRa, WritesEachStyle) {
  const PositionCase cases[] = {
      {0, "         0", "00:00:00.0000", "000.0000000"},
      {9, "         9", "00:00:00.0006", "000.0000024"},
      {18, "        18", "00:00:00.0012", "000.0000050"},
      {123456789, " 123456789", "02:17:10.4526", "034.2935524"},
      {648000000, " 648000000", "12:00:00.0000", "180.0000000"},
      {1295999998, "1295999998", "23:59:59.9999", "359.9999995"},
      {1295999999, "1295999999", "24:00:00.0000", "359.9999998"},
  };
  for (const PositionCase& c : cases) expect_styles(c, ra_mas, ra_sexa, ra_deg);
}

// The declination is spd - 324000000 in mas. Example: 300000000 gives -24000000, which is
// -06:40:00.000, or (25*24000000+8)/9 = 66666667, giving -06.6666667. Exactly zero still gets '-'.
TEST(EditSpd, WritesEachStyleWithMinusForDeclinationZero) {
  const PositionCase cases[] = {
      {0, "         0", "-90:00:00.000", "-90.0000000"},
      {1, "         1", "-89:59:59.999", "-89.9999998"},
      {300000000, " 300000000", "-06:40:00.000", "-06.6666667"},
      {323999999, " 323999999", "-00:00:00.001", "-00.0000003"},
      {324000000, " 324000000", "-00:00:00.000", "-00.0000000"},
      {324000001, " 324000001", "+00:00:00.001", "+00.0000003"},
      {345678901, " 345678901", "+06:01:18.901", "+06.0219170"},
      {648000000, " 648000000", "+90:00:00.000", "+90.0000000"},
  };
  for (const PositionCase& c : cases) expect_styles(c, spd_mas, spd_sexa, spd_deg);
}

// Both style bits set must give the same text as kStyleMas. Half the RA serves as an in-range SPD.
TEST(EditPosition, StyleIsFlagsAnd0x11WithMasWinning) {
  char a[16], b[16];
  for (int32_t ra : {0, 123456789, 1295999999}) {
    ASSERT_EQ(edit_ra(a, ra, kEditMas | kEditSexa), edit_ra(b, ra, kStyleMas));
    EXPECT_EQ(std::string(a, 10), std::string(b, 10));
    ASSERT_EQ(edit_spd(a, ra / 2, kEditMas | kEditSexa), edit_spd(b, ra / 2, kStyleMas));
    EXPECT_EQ(std::string(a, 10), std::string(b, 10));
  }
}

// Every RA and SPD of the catalogue against the closed forms that the digit
// arithmetic stands for: sexagesimal RA is the ceiling of 2a/3 in 0.1 ms of
// time, decimal declination the ceiling of 25d/9 in 1e-7 degree, and decimal
// RA stays within two units of 25a/9.
TEST(EditPosition, MatchesClosedFormsOverTheCatalogueRange) {
  // A fixed seed makes a failing value repeat from run to run.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int32_t> ra_dist(0, 1295999999), spd_dist(0, 648000000);
  char want[64];
  for (int i = 0; i < 20000; ++i) {
    const int32_t ra = ra_dist(rng), spd = spd_dist(rng);
    // The ceiling of 2a/3 in tenths of a millisecond of time: 36000000 per hour, 600000 per
    // minute, 10000 per second.
    const unsigned long long t = (2ull * static_cast<unsigned long long>(ra) + 2) / 3;
    snprintf(want, sizeof want, "%02llu:%02llu:%02llu.%04llu", t / 36000000, t / 600000 % 60, t / 10000 % 60,
             t % 10000);
    ASSERT_EQ(run_editor(ra_sexa, ra), want) << ra;

    const std::string deg = run_editor(ra_deg, ra);
    // Reads "DDD.ddddddd" back as an integer count of 1e-7 degree.
    const long long v = std::stoll(deg.substr(0, 3)) * 10000000 + std::stoll(deg.substr(4));
    const long long exact_times_9 = 25LL * ra;
    // Multiplying by 9 avoids division: |9v - 25a| <= 18 means v is within two units of 25a/9.
    ASSERT_LE(std::llabs(9 * v - exact_times_9), 18) << ra << " " << deg;

    // The signed declination in mas; a value of zero takes '-', as in the worked table.
    const long long d = static_cast<long long>(spd) - 324000000;
    const long long ad = std::llabs(d);
    const char sign = d > 0 ? '+' : '-';
    snprintf(want, sizeof want, "%c%02lld:%02lld:%02lld.%03lld", sign, ad / 3600000, ad / 60000 % 60,
             ad / 1000 % 60, ad % 1000);
    ASSERT_EQ(run_editor(spd_sexa, spd), want) << spd;
    // The ceiling of 25|d|/9, so the decimal declination rounds away from zero.
    const long long c = (25 * ad + 8) / 9;
    snprintf(want, sizeof want, "%c%02lld.%07lld", sign, c / 10000000, c % 10000000);
    ASSERT_EQ(run_editor(spd_deg, spd), want) << spd;
  }
}

// Negative values, INT32_MIN and values past the catalogue range must still give widths 10, 13 and
// 11, or the columns after them would shift.
TEST(EditPosition, KeepsItsWidthForAny32BitValue) {
  const int32_t values[] = {INT32_MIN, -1, -324000000, 648000001, 1296000000, 2147483647, 1431655766};
  for (int32_t v : values) {
    EXPECT_EQ(run_editor(ra_mas, v).size(), 10u);
    EXPECT_EQ(run_editor(ra_sexa, v).size(), 13u);
    EXPECT_EQ(run_editor(ra_deg, v).size(), 11u);
    EXPECT_EQ(run_editor(spd_mas, v).size(), 10u);
    EXPECT_EQ(run_editor(spd_sexa, v).size(), 13u);
    EXPECT_EQ(run_editor(spd_deg, v).size(), 11u);
  }
}

struct TextCase {
  int32_t value;
  const char* want;
};

// The magnitude is in hundredths. Only -999..9999 fit five characters; anything else is written as
// five stars of the same width.
TEST(EditMag, WritesTwoDecimalsAndStarsOutOfRange) {
  const TextCase cases[] = {
      {1234, "12.34"}, {875, " 8.75"}, {5, " 0.05"},  {0, " 0.00"},   {-50, "-0.50"},
      {-999, "-9.99"}, {9999, "99.99"}, {-1000, "*****"}, {10000, "*****"}, {-32768, "*****"},
      {32767, "*****"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(run_editor(edit_mag, c.value), c.want) << c.value;
}

// The epoch is in thousandths of a year. A zero year part prints as blanks, as in "    .000", and
// values outside 0..9999999 become eight stars.
TEST(EditEpoch, WritesYearsWithoutLeadingZeroAndStarsOutOfRange) {
  const TextCase cases[] = {
      {1998123, "1998.123"}, {123, "    .123"},     {0, "    .000"},     {1000, "   1.000"},
      {9999999, "9999.999"}, {10000000, "********"}, {-1, "********"},   {INT32_MAX, "********"},
      {INT32_MIN, "********"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(run_editor(edit_epoch, c.value), c.want) << c.value;
}

// Rounding is on the magnitude: 995 gives (995+5)/10 = 100, shown as 1.00, and -4 gives 0 but
// keeps its minus. The width is at least nine and grows for longer text.
TEST(EditDist, RoundsToHundredthsAndWidensWhenLonger) {
  const TextCase cases[] = {
      {12345, "    12.35"},      {-12345, "   -12.35"},     {5, "     0.01"},  {4, "     0.00"},
      {-4, "    -0.00"},       {995, "     1.00"},        {0, "     0.00"},  {648000000, "648000.00"},
      {-648000000, "-648000.00"}, {INT32_MIN, "-2147483.65"}, {INT32_MAX, "2147483.65"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(run_editor(edit_dist, c.value), c.want) << c.value;
}

TEST(EditDist, MatchesRoundedHundredthsForRandomValues) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX), small(-20000, 20000);
  char text[32], want[32];
  for (int i = 0; i < 20000; ++i) {
    const int32_t v = (i % 2) ? any(rng) : small(rng);
    // Hundredths rounded half away from zero from thousandths; %9s pads short text but never cuts
    // long text.
    const long long h = (std::llabs(static_cast<long long>(v)) + 5) / 10;
    snprintf(text, sizeof text, "%s%lld.%02lld", v < 0 ? "-" : "", h / 100, h % 100);
    snprintf(want, sizeof want, "%9s", text);
    ASSERT_EQ(run_editor(edit_dist, v), want) << v;
  }
}

// The proper motion columns: the converted text with a point put before its
// last character.
TEST(DecimalInsertion, PutsThePointBeforeTheLastDigit) {
  using Conversion = int (*)(char*, int32_t);
  // The point goes before the last digit with no leading zero, so 5 becomes "+.5". The width grows
  // when the number needs more room.
  const Conversion motion = digits::put_tenths<7, digits::kPadPlus>;  // " %+7d" without its blank
  const Conversion error = digits::put_tenths<3, digits::kPadBlank>;  // " %3d" without its blank
  struct Case {
    Conversion conv;
    int32_t value;
    const char* want;
  } cases[] = {
      {motion, -123, "   -12.3"}, {motion, 45, "    +4.5"}, {motion, 5, "     +.5"},
      {motion, 0, "     +.0"},   {motion, -7, "     -.7"}, {motion, INT32_MIN, "-214748364.8"},
      {motion, 999999, "+99999.9"}, {motion, 1000000, "+100000.0"},
      {error, 56, " 5.6"},        {error, 7, "  .7"},       {error, 0, "  .0"},
      {error, 123, "12.3"},       {error, -32768, "-3276.8"}, {error, -99, "-9.9"}, {error, -100, "-10.0"},
  };
  for (const Case& c : cases) {
    char buf[32];
    int n = c.conv(buf, c.value);
    EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), c.want) << c.value;
  }
}

}  // namespace

}  // namespace vorn
