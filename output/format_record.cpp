// The record line and its field editors. Positions are turned into hours,
// degrees, minutes and seconds by integer arithmetic alone, digit by digit;
// the integer columns go through the hand-made conversions of
// format_digits.h. Every editor writes a fixed number of characters whatever
// its value holds, so a line never outgrows kRecordLineMax.
#include <cstring>

#include "output/format_digits.h"
#include "output/format.h"
#include "output/out.h"

using digits::digit;
using digits::write_fixed;
using digits::write_two;

namespace {

constexpr int kMasColumnWidth = 10;
constexpr int kSexaColumnWidth = 13;
constexpr int kDegreesColumnWidth = 11;
constexpr int kMagWidth = 5;
constexpr int kEpochWidth = 8;
constexpr int kDistMinWidth = 9;

// The magnitude column holds -9.99 to 99.99 (in 0.01 mag), the epoch column
// 0.000 to 9999.999 years (in 0.001 yr). A value outside those ranges is
// written as a column of asterisks: the columns keep their places and a
// reader sees at once that the value did not fit.
constexpr int32_t kMagLowest = -999;
constexpr int32_t kMagHighest = 9999;
constexpr int32_t kEpochHighest = 9999999;

constexpr uint32_t kMasPerDegreeInt = 3600000;
constexpr uint32_t kMasPerArcmin = 60000;
constexpr uint32_t kMasPerArcsec = 1000;
// Units of 1e-7 degree in one degree, for the decimal-degree styles.
constexpr uint32_t kTenMillion = 10000000;

// The widest line: "%08d " of INT32_MIN (12), two 13-character positions,
// " %3d %3d" of two 16-bit minima (14), a blank, the magnitude (5), " %2d "
// of a byte (5), the epoch (8), two widened proper motions with their point
// (13 each), two widened errors with their point (8 each), " %2d" of a byte
// (4), " ; " and two widened projections of 11 with a blank between them.
constexpr int kWidestLine = 12 + 13 + 13 + 14 + 1 + 5 + 5 + 8 + 2 * 13 + 2 * 8 + 4 + 3 + 11 + 1 + 11;
static_assert(kWidestLine < kRecordLineMax, "a record line must fit its buffer");

int write_stars(char* dst, int n) {
  memset(dst, '*', static_cast<size_t>(n));
  return n;
}

// The value read as unsigned 32 bits, right-justified in 10 characters: the
// widest 32-bit value has 10 digits, so the column never widens.
int edit_mas(char* dst, int32_t value) {
  memset(dst, ' ', kMasColumnWidth);
  digits::write_digits_backward(dst + kMasColumnWidth, static_cast<uint32_t>(value));
  return kMasColumnWidth;
}

// The position style is the edit flags AND 0x11: bit 0x10 (with or without
// 0x01) is mas, 0x01 alone sexagesimal, neither decimal degrees.
bool style_is_mas(int style) { return (style & kEditMas) != 0; }
bool style_is_sexa(int style) { return (style & kEditSexa) != 0; }

}  // namespace

int edit_ra(char* dst, int32_t ra, int style) {
  if (style_is_mas(style)) return edit_mas(dst, ra);
  const uint32_t a = static_cast<uint32_t>(ra);
  if (style_is_sexa(style)) {
    // Units of 0.1 ms of time (1.5 mas), rounded up: the ceiling of 2a/3.
    uint32_t v = a - a / 3;
    const uint32_t fraction = v % 10000;
    v /= 10000;
    const uint32_t seconds = v % 60;
    v /= 60;
    const uint32_t minutes = v % 60;
    const uint32_t hours = v / 60;  // at most 79 for any 32-bit value
    dst[0] = digit(hours / 10);
    dst[1] = digit(hours % 10);
    dst[2] = ':';
    write_two(dst + 3, minutes);
    dst[5] = ':';
    write_two(dst + 6, seconds);
    dst[8] = '.';
    write_fixed<4>(dst + 9, fraction);
    return kSexaColumnWidth;
  }
  // Units of 1e-7 degree. 3a fits 32 unsigned bits for every RA of the
  // catalogue; the subtraction brings 3a down to about 25a/9.
  const uint32_t t = 3u * a;
  const uint32_t q = t / 27;
  const uint32_t v = t - 2u * q - q % 2;
  const uint32_t degrees = v / kTenMillion;  // at most 429 for any 32-bit value
  dst[0] = digit(v / (100 * kTenMillion));
  dst[1] = digit(degrees / 10 % 10);
  dst[2] = digit(degrees % 10);
  dst[3] = '.';
  write_fixed<7>(dst + 4, v % kTenMillion);
  return kDegreesColumnWidth;
}

int edit_spd(char* dst, int32_t spd, int style) {
  if (style_is_mas(style)) return edit_mas(dst, spd);
  // The declination in mas. The catalogue's SPD keeps it within 90 degrees;
  // 64-bit arithmetic keeps any other value defined, its degree digits
  // reduced to the two the column holds.
  int64_t d = static_cast<int64_t>(spd) - kSpdOfEquator;
  dst[0] = d > 0 ? '+' : '-';  // a declination of exactly 0 is written "-"
  if (d < 0) d = -d;
  if (style_is_sexa(style)) {
    const uint64_t u = static_cast<uint64_t>(d);
    write_two(dst + 1, static_cast<uint32_t>(u / kMasPerDegreeInt % 100));
    dst[3] = ':';
    write_two(dst + 4, static_cast<uint32_t>(u / kMasPerArcmin % 60));
    dst[6] = ':';
    write_two(dst + 7, static_cast<uint32_t>(u / kMasPerArcsec % 60));
    dst[9] = '.';
    write_fixed<3>(dst + 10, static_cast<uint32_t>(u % kMasPerArcsec));
    return kSexaColumnWidth;
  }
  // Units of 1e-7 degree: the ceiling of 25d/9.
  const int64_t v = 3 * d - (6 * d) / 27;
  write_two(dst + 1, static_cast<uint32_t>(v / kTenMillion % 100));
  dst[3] = '.';
  write_fixed<7>(dst + 4, static_cast<uint32_t>(v % kTenMillion));
  return kDegreesColumnWidth;
}

int edit_mag(char* dst, int32_t mag) {
  if (mag < kMagLowest || mag > kMagHighest) return write_stars(dst, kMagWidth);
  const uint32_t m = static_cast<uint32_t>(mag < 0 ? -mag : mag);
  // Hundreds of a magnitude take the first place when there are any; a
  // minus sign can only stand there when there are none.
  if (m >= 1000) {
    dst[0] = digit(m / 1000);
  } else {
    dst[0] = mag < 0 ? '-' : ' ';
  }
  dst[1] = digit(m / 100 % 10);
  dst[2] = '.';
  write_two(dst + 3, m % 100);
  return kMagWidth;
}

int edit_epoch(char* dst, int32_t epoch) {
  if (epoch < 0 || epoch > kEpochHighest) return write_stars(dst, kEpochWidth);
  const uint32_t e = static_cast<uint32_t>(epoch);
  write_fixed<3>(dst + 5, e % 1000);
  dst[4] = '.';
  // The whole years, with no zero before the point of an epoch below 1 year.
  const uint32_t years = e / 1000;
  if (years >= 1000) {
    write_fixed<4>(dst, years);
  } else {
    dst[0] = ' ';
    memcpy(dst + 1, years == 0 ? "   " : digits::kSmall.text[years], 3);
  }
  return kEpochWidth;
}

int edit_dist(char* dst, int32_t value) {
  const bool negative = value < 0;
  const uint32_t u = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  // Units of 0.01 arcsecond, a remainder of 5 mas or more going up. u is at
  // most 2^31, so adding 5 cannot wrap.
  const uint32_t h = (u + 5) / 10;
  const uint32_t whole = h / 100;
  // Up to 99999.99 arcseconds (1000000 with a sign) the text fits the 9
  // characters of the column; a longer one widens it.
  constexpr uint32_t kFitsColumn = 100000;
  int total = kDistMinWidth;
  if (whole >= kFitsColumn) {
    const int len = (negative ? 1 : 0) + digits::count_digits(whole) + 3;
    if (len > total) total = len;
  }
  memcpy(dst, "         ", kDistMinWidth);
  char* end = dst + total;
  write_two(end - 2, h % 100);
  end[-3] = '.';
  char* p = digits::write_digits_backward(end - 3, whole);
  if (negative) p[-1] = '-';
  return total;
}

int format_record(char* dst, const StarRecord& rec, int flags) {
  using digits::kPadBlank;
  using digits::kPadPlus;
  using digits::put_int;
  using digits::put_tenths;
  char* p = dst;
  if (flags & kEditNumber) {
    p += put_int<8, digits::kPadZero>(p, rec.number);  // "%08d "
    *p++ = ' ';
  }
  const int style = flags & (kEditSexa | kEditMas);
  p += edit_ra(p, rec.ra, style);
  p += edit_spd(p, rec.spd, style);
  *p++ = ' ';  // " %3d %3d"
  p += put_int<3, kPadBlank>(p, rec.sig_ra);
  *p++ = ' ';
  p += put_int<3, kPadBlank>(p, rec.sig_dec);
  *p++ = ' ';
  p += edit_mag(p, rec.mag);
  *p++ = ' ';  // " %2d "
  p += put_int<2, kPadBlank>(p, rec.nobs);
  *p++ = ' ';
  p += edit_epoch(p, rec.epoch);
  *p++ = ' ';  // " %+7d" twice, then the point
  p += put_tenths<7, kPadPlus>(p, rec.pm_ra);
  *p++ = ' ';
  p += put_tenths<7, kPadPlus>(p, rec.pm_dec);
  *p++ = ' ';  // " %3d" twice, then the point
  p += put_tenths<3, kPadBlank>(p, rec.sig_pm_ra);
  *p++ = ' ';
  p += put_tenths<3, kPadBlank>(p, rec.sig_pm_dec);
  *p++ = ' ';  // " %2d"
  p += put_int<2, kPadBlank>(p, rec.ncat);
  // Records of number, zone and whole-sky targets carry no distance, and
  // their lines end here whatever the flags ask for.
  if (rec.dist >= 0) {
    memcpy(p, " ; ", 3);
    p += 3;
    if (flags & kEditXY) {
      p += edit_dist(p, rec.x);
      *p++ = ' ';
      p += edit_dist(p, rec.y);
    } else {
      p += edit_dist(p, rec.dist);
    }
  }
  return static_cast<int>(p - dst);
}

const char* edit_record(const StarRecord& rec, int flags) {
  static char line[kRecordLineMax + 1];
  int n = format_record(line, rec, flags);
  line[n] = '\0';
  return line;
}

void write_record_line(const StarRecord& rec, int flags) {
  char* dst = out_reserve(kRecordLineMax + 1);
  int n = format_record(dst, rec, flags);
  dst[n] = '\n';
  out_commit(static_cast<size_t>(n) + 1);
}

int print_record(StarRecord* rec) {
  write_record_line(*rec, kEditSexa | kEditNumber);
  return 1;
}
