// The field editors of the record line as inline code, one version per
// position style, so that the line of each combination of edit flags is built
// in straight-line code without a test of the flags per field.
// format_record.cpp holds the callable editors and the choice of the line's
// version by the edit flags.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/record.h"
#include "output/format.h"
#include "output/format_digits.h"

namespace vorn {

namespace line {

using digits::digit;
using digits::write_fixed;
using digits::write_two;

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
constexpr uint32_t kHundredMillion = 100000000;
// A declination of at most this many mas (90 degrees) keeps the arithmetic
// of its columns within 32 unsigned bits: 6 * 324000000 < 2^31.
constexpr int64_t kDeclinationLimit = kSpdOfEquator;

inline char* write_stars(char* p, int n) {
  memset(p, '*', static_cast<size_t>(n));
  return p + n;
}

// The value read as unsigned 32 bits, right-justified in 10 characters: the
// widest 32-bit value has 10 digits, so the column never widens.
inline char* mas(char* p, int32_t value) {
  memset(p, ' ', kMasColumnWidth);
  digits::write_digits_backward(p + kMasColumnWidth, static_cast<uint32_t>(value));
  return p + kMasColumnWidth;
}

// Units of 0.1 ms of time (1.5 mas), rounded up: the ceiling of 2a/3.
inline char* ra_sexa(char* p, uint32_t a) {
  uint32_t v = a - a / 3;
  const uint32_t fraction = v % 10000;
  v /= 10000;
  const uint32_t seconds = v % 60;
  v /= 60;
  write_two(p, v / 60);  // hours: at most 79 for any 32-bit value
  p[2] = ':';
  write_two(p + 3, v % 60);
  p[5] = ':';
  write_two(p + 6, seconds);
  p[8] = '.';
  write_fixed<4>(p + 9, fraction);
  return p + kSexaColumnWidth;
}

// Units of 1e-7 degree. 3a fits 32 unsigned bits for every RA of the
// catalogue; the subtraction brings 3a down to about 25a/9.
inline char* ra_degrees(char* p, uint32_t a) {
  const uint32_t t = 3u * a;
  const uint32_t q = t / 27;
  const uint32_t v = t - 2u * q - q % 2;
  const uint32_t degrees = v / kTenMillion;  // at most 429 for any 32-bit value
  p[0] = digit(degrees / 100);
  write_two(p + 1, degrees % 100);
  write_fixed<8>(p + 3, v % kTenMillion);  // a leading zero, which the point replaces
  p[3] = '.';
  return p + kDegreesColumnWidth;
}

// Sign and size of the declination in mas. The catalogue's SPD keeps it
// within 90 degrees; 64-bit arithmetic keeps any other value defined.
inline uint64_t declination(char* p, int32_t spd) {
  int64_t d = static_cast<int64_t>(spd) - kSpdOfEquator;
  p[0] = d > 0 ? '+' : '-';  // a declination of exactly 0 is written "-"
  return static_cast<uint64_t>(d < 0 ? -d : d);
}

// Exact to the mas; degrees beyond two digits are reduced to the two the
// column holds.
inline char* dec_sexa(char* p, int32_t spd) {
  const uint64_t d = declination(p, spd);
  write_two(p + 1, static_cast<uint32_t>(d / kMasPerDegreeInt % 100));
  p[3] = ':';
  write_two(p + 4, static_cast<uint32_t>(d / kMasPerArcmin % 60));
  p[6] = ':';
  write_two(p + 7, static_cast<uint32_t>(d / kMasPerArcsec % 60));
  write_fixed<4>(p + 9, static_cast<uint32_t>(d % kMasPerArcsec));  // a leading zero, which the point replaces
  p[9] = '.';
  return p + kSexaColumnWidth;
}

// Units of 1e-7 degree: the ceiling of 25d/9.
inline char* dec_degrees(char* p, int32_t spd) {
  const uint64_t d = declination(p, spd);
  uint32_t v;
  if (d <= static_cast<uint64_t>(kDeclinationLimit)) {
    const uint32_t d32 = static_cast<uint32_t>(d);
    v = 3 * d32 - (6 * d32) / 27;
  } else {
    v = static_cast<uint32_t>((3 * d - (6 * d) / 27) % (100 * static_cast<uint64_t>(kTenMillion)));
  }
  write_two(p + 1, v / kTenMillion % 100);
  write_fixed<8>(p + 3, v % kTenMillion);
  p[3] = '.';
  return p + kDegreesColumnWidth;
}

template <int Style>
inline char* ra(char* p, int32_t value) {
  if constexpr (Style == kStyleMas) return mas(p, value);
  if constexpr (Style == kStyleSexa) return ra_sexa(p, static_cast<uint32_t>(value));
  if constexpr (Style == kStyleDegrees) return ra_degrees(p, static_cast<uint32_t>(value));
}

template <int Style>
inline char* dec(char* p, int32_t spd) {
  if constexpr (Style == kStyleMas) return mas(p, spd);  // the SPD itself
  if constexpr (Style == kStyleSexa) return dec_sexa(p, spd);
  if constexpr (Style == kStyleDegrees) return dec_degrees(p, spd);
}

inline char* mag(char* p, int32_t value) {
  if (value < kMagLowest || value > kMagHighest) return write_stars(p, kMagWidth);
  const uint32_t m = static_cast<uint32_t>(value < 0 ? -value : value);
  // Hundreds of a magnitude take the first place when there are any; a
  // minus sign can only stand there when there are none.
  if (m >= 1000) {
    p[0] = digit(m / 1000);
  } else {
    p[0] = value < 0 ? '-' : ' ';
  }
  p[1] = digit(m / 100 % 10);
  p[2] = '.';
  write_two(p + 3, m % 100);
  return p + kMagWidth;
}

inline char* epoch(char* p, int32_t value) {
  if (value < 0 || value > kEpochHighest) return write_stars(p, kEpochWidth);
  const uint32_t e = static_cast<uint32_t>(value);
  const uint32_t years = e / 1000;
  write_fixed<4>(p + 4, e % 1000);  // a leading zero, which the point replaces
  p[4] = '.';
  // The whole years, with no zero before the point of an epoch below 1 year.
  if (years >= 1000) {
    write_fixed<4>(p, years);
  } else {
    p[0] = ' ';
    memcpy(p + 1, years == 0 ? "   " : digits::kSmall.text[years], 3);
  }
  return p + kEpochWidth;
}

inline char* dist(char* p, int32_t value) {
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
  memcpy(p, "         ", kDistMinWidth);
  char* end = p + total;
  write_two(end - 2, h % 100);
  end[-3] = '.';
  char* first = digits::write_digits_backward(end - 3, whole);
  if (negative) first[-1] = '-';
  return end;
}

// " %3d" followed by the decimal insertion.
inline char* error_tenths(char* p, int32_t v) {
  if (v >= 0 && v < 1000) {
    const char* text = digits::kSmall.text[v];
    p[0] = ' ';
    p[1] = text[0];
    p[2] = text[1];
    p[3] = '.';
    p[4] = text[2];
    return p + 5;
  }
  *p++ = ' ';
  return p + digits::put_tenths<3, digits::kPadBlank>(p, v);
}

// The record line for one combination of position style, number column and
// projections; returns its length.
template <int Style, bool Number, bool XY>
int format_line(char* dst, const StarRecord& rec) {
  using digits::kPadBlank;
  using digits::put_int;
  char* p = dst;
  if constexpr (Number) {
    if (rec.number >= 0 && rec.number < static_cast<int32_t>(kHundredMillion)) {
      write_fixed<8>(p, static_cast<uint32_t>(rec.number));  // "%08d "
      p += 8;
    } else {
      p += digits::put_int_any(p, rec.number, 8, digits::kPadZero);
    }
    *p++ = ' ';
  }
  p = ra<Style>(p, rec.ra);
  p = dec<Style>(p, rec.spd);
  *p++ = ' ';  // " %3d %3d"
  p += put_int<3, kPadBlank>(p, rec.sig_ra);
  *p++ = ' ';
  p += put_int<3, kPadBlank>(p, rec.sig_dec);
  *p++ = ' ';
  p = mag(p, rec.mag);
  *p++ = ' ';  // " %2d "
  p += put_int<2, kPadBlank>(p, rec.nobs);
  *p++ = ' ';
  p = epoch(p, rec.epoch);
  *p++ = ' ';  // " %+7d" twice, then the point
  p += digits::put_tenths<7, digits::kPadPlus>(p, rec.pm_ra);
  *p++ = ' ';
  p += digits::put_tenths<7, digits::kPadPlus>(p, rec.pm_dec);
  p = error_tenths(p, rec.sig_pm_ra);  // " %3d" twice, then the point
  p = error_tenths(p, rec.sig_pm_dec);
  *p++ = ' ';  // " %2d"
  p += put_int<2, kPadBlank>(p, rec.ncat);
  // Records of number, zone and whole-sky targets carry no distance, and
  // their lines end here whatever the flags ask for.
  if (rec.dist >= 0) {
    memcpy(p, " ; ", 3);
    p += 3;
    if constexpr (XY) {
      p = dist(p, rec.x);
      *p++ = ' ';
      p = dist(p, rec.y);
    } else {
      p = dist(p, rec.dist);
    }
  }
  return static_cast<int>(p - dst);
}

}  // namespace line

}  // namespace vorn
