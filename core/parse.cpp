#include "core/parse.h"

#include <climits>
#include <cmath>
#include <cstdlib>

#include "core/convert.h"

namespace vorn {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Only the space character separates here; a tab ends a number like any
// other character.
const char* skip_blanks(const char* p) {
  while (*p == ' ') ++p;
  return p;
}

// The decimal number at the start of `text`: digits, an optional point with
// digits, an optional exponent. The text is known to start with a digit or a
// point. strtod would also read a hexadecimal number after "0x", which is no
// decimal notation: such a text is the digit 0 followed by a letter.
double decimal_value(const char* text) {
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) return 0.0;
  return strtod(text, nullptr);
}

}  // namespace

int parse_unsigned(const char* text, double* value, double scale) {
  const char* p = text;
  while (is_digit(*p)) ++p;
  if (*p == '.') {
    ++p;
    while (is_digit(*p)) ++p;
  }
  if (p == text) {
    *value = 0.0;
    return 0;
  }
  // The count stops before an exponent, which still weighs in the value.
  *value = decimal_value(text) * scale;
  return static_cast<int>(p - text);
}

int parse_signed(const char* text, double* value, double scale) {
  const char* p = skip_blanks(text);
  char sign = *p;
  if (sign == '+' || sign == '-') ++p;
  p += parse_unsigned(p, value, scale);
  if (sign == '-') *value = -*value;
  return static_cast<int>(p - text);
}

int parse_pair(const char* text, double* a, double* b, double scale) {
  *a = 0.0;
  *b = 0.0;
  int present = 0;
  const char* p = text;
  // A second cycle combines its values with the first, component by
  // component, as the root of the sum of squares.
  for (int cycle = 0; cycle < 2; ++cycle) {
    double v = 0.0;
    int n = parse_signed(p, &v, scale);
    if (n > 0) {
      present |= 0x01;
      p += n;
      *a = cycle == 0 ? v : std::sqrt(*a * *a + v * v);
    }
    if (*p == '\0') return present;
    ++p;  // the separator, whatever character it is
    n = parse_signed(p, &v, scale);
    if (n > 0) {
      present |= 0x02;
      p += n;
    }
    *b = cycle == 0 ? v : std::sqrt(*b * *b + v * v);
    if (*p == '\0') return present;
  }
  return present;
}

int parse_number_range(const char* text, int32_t* first, int32_t* second) {
  double v = 0.0;
  const char* p = text;
  p += parse_unsigned(p, &v);
  *first = trunc_to_int32(v);
  if (*p == '\0') {
    *second = *first;
    return static_cast<int>(p - text);
  }
  ++p;  // any single character separates the two numbers
  p += parse_unsigned(p, &v);
  *second = trunc_to_int32(v);
  return static_cast<int>(p - text);
}

int parse_position(const char* text, double* ra_deg, double* dec_deg) {
  return parse_sky_position(text, true, ra_deg, dec_deg);
}

int parse_sky_position(const char* text, bool sexagesimal_hours, double* ra_deg, double* dec_deg) {
  double scale = 1.0;
  *ra_deg = 0.0;
  *dec_deg = 0.0;
  double v = 0.0;
  const char* p = skip_blanks(text);
  p += parse_unsigned(p, &v);
  *ra_deg = v;
  p = skip_blanks(p);
  if (*p == ',') p = skip_blanks(p + 1);

  // A signed declination right after the first number makes that number
  // degrees; otherwise the right ascension is in hours, and each further
  // component weighs a sixtieth of the one before.
  if (*p != '+' && *p != '-') {
    while (*p == ':' || is_digit(*p)) {
      scale /= 60.0;
      if (*p == ':') ++p;
      p += parse_unsigned(p, &v, scale);
      p = skip_blanks(p);
      *ra_deg += v;
    }
    if (sexagesimal_hours) *ra_deg *= 15.0;
  }

  const char sign = *p;
  if (sign == '+' || sign == '-') ++p;
  scale = 1.0;
  while (*p == ':' || is_digit(*p)) {
    if (*p == ':') ++p;
    p += parse_unsigned(p, &v, scale);
    p = skip_blanks(p);
    *dec_deg += v;
    scale /= 60.0;
  }
  if (sign == '-') *dec_deg = -*dec_deg;
  return static_cast<int>(p - text);
}

int32_t leading_integer(const char* text) {
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  // Digits beyond the 32-bit range saturate instead of overflowing.
  int64_t v = 0;
  while (is_digit(*p)) {
    if (v <= INT32_MAX) v = v * 10 + (*p - '0');
    ++p;
  }
  if (negative) v = -v;
  if (v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  return static_cast<int32_t>(v);
}

}  // namespace vorn
