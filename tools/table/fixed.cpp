/*
 * Converts exact decimal values between text, rational quotients and doubles without binary
 * rounding along the way. parse_fixed splits off a sign, whole digits and a fixed-length fraction
 * and joins them through a power-of-ten table. fixed_from_ratio rounds a quotient to the requested
 * number of decimals. append_fixed prints the canonical text, and fixed_to_double parses that text
 * with strtod, so the double is the one nearest to the printed decimal.
 */
#include "tools/table/fixed.h"

#include <cstdlib>

namespace vorn {

namespace {

// kPowersOfTen[d] is 10^d for d from 0 to 18. Every caller indexes it with decimals in that range.
constexpr int64_t kPowersOfTen[kFixedMaxDigits + 1] = {
    1LL,
    10LL,
    100LL,
    1000LL,
    10000LL,
    100000LL,
    1000000LL,
    10000000LL,
    100000000LL,
    1000000000LL,
    10000000000LL,
    100000000000LL,
    1000000000000LL,
    10000000000000LL,
    100000000000000LL,
    1000000000000000LL,
    10000000000000000LL,
    100000000000000000LL,
    1000000000000000000LL,
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int parse_digits(std::string_view text, int64_t* out) {
  // At most 18 digits keeps the value below 10^18, so the loop cannot overflow.
  if (text.empty() || text.size() > static_cast<size_t>(kFixedMaxDigits)) return -1;
  int64_t value = 0;
  for (char c : text) {
    if (!is_digit(c)) return -1;
    value = value * 10 + (c - '0');
  }
  *out = value;
  return 0;
}

// Example: "-12.34" with decimals 2 gives whole 12 and fraction 34, so units = 12*100+34 = 1234,
// negated to -1234. ".7" with decimals 1 gives 7. "5." with decimals 1 fails because its fraction
// is empty.
int parse_fixed(std::string_view text, int decimals, Fixed* out) {
  if (decimals < 0 || decimals > kFixedMaxDigits) return -1;
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  std::string_view whole = text;
  std::string_view fraction;
  if (decimals > 0) {
    size_t point = text.find('.');
    if (point == std::string_view::npos) return -1;
    whole = text.substr(0, point);
    fraction = text.substr(point + 1);
    if (fraction.size() != static_cast<size_t>(decimals)) return -1;
  }
  if (whole.size() + fraction.size() > static_cast<size_t>(kFixedMaxDigits)) return -1;
  int64_t whole_value = 0;
  int64_t fraction_value = 0;
  if (!whole.empty() && parse_digits(whole, &whole_value) != 0) return -1;
  if (!fraction.empty() && parse_digits(fraction, &fraction_value) != 0) return -1;
  // Rejects text with no digits at all, such as "" or a bare "+".
  if (whole.empty() && fraction.empty()) return -1;
  int64_t units = whole_value * kPowersOfTen[decimals] + fraction_value;
  out->units = negative ? -units : units;
  out->decimals = decimals;
  return 0;
}

Fixed fixed_from_ratio(int64_t num, int64_t den, int decimals) {
  bool negative = num < 0;
  // The magnitude is taken in unsigned arithmetic so that the halving below
  // cannot overflow for the largest numerators the callers pass.
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(num) : static_cast<uint64_t>(num);
  uint64_t scaled = magnitude * static_cast<uint64_t>(kPowersOfTen[decimals]);
  uint64_t d = static_cast<uint64_t>(den);
  // Rounds the magnitude and then applies the sign, so halves go away from zero: num=-5, den=2,
  // decimals 0 gives (5+1)/2 = 3, which becomes -3.
  uint64_t units = (scaled + d / 2) / d;
  Fixed result;
  result.units = negative ? -static_cast<int64_t>(units) : static_cast<int64_t>(units);
  result.decimals = decimals;
  return result;
}

void append_fixed(std::string& out, const Fixed& value) {
  uint64_t magnitude = value.units < 0 ? 0 - static_cast<uint64_t>(value.units)
                                       : static_cast<uint64_t>(value.units);
  if (value.units < 0) out.push_back('-');
  char digits[24];
  int n = 0;
  // Digits are collected least significant first, and at least decimals+1 of them are kept, so
  // units 5 with decimals 2 prints "0.05".
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0 || n <= value.decimals);
  for (int i = n - 1; i >= 0; --i) {
    out.push_back(digits[i]);
    // The point follows the digit at position `decimals`, which leaves exactly `decimals` digits
    // after it. Zero decimals print no point.
    if (i == value.decimals && i != 0) out.push_back('.');
  }
}

double fixed_to_double(const Fixed& value) {
  std::string text;
  append_fixed(text, value);
  return std::strtod(text.c_str(), nullptr);
}

}  // namespace vorn
