// Decimal conversion of integers straight into a line buffer. The record line
// is written for every star a query returns, so its integer columns are built
// here by hand instead of through a format-string conversion; each helper
// gives exactly the bytes of the printf conversion named in its comment,
// including values that are too wide for the column and widen it.
#pragma once

#include <cstdint>
#include <cstring>

namespace digits {

// "00" "01" ... "99": two digits per division by 100.
struct DigitPairs {
  char text[200];
  constexpr DigitPairs() : text() {
    for (int i = 0; i < 100; ++i) {
      text[2 * i] = static_cast<char>('0' + i / 10);
      text[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
  }
};
inline constexpr DigitPairs kPairs;

inline char digit(uint32_t d) { return static_cast<char>('0' + d); }

// Number of decimal digits of u (1 for 0).
inline int count_digits(uint32_t u) {
  int n = 1;
  for (;;) {
    if (u < 10) return n;
    if (u < 100) return n + 1;
    if (u < 1000) return n + 2;
    if (u < 10000) return n + 3;
    u /= 10000;
    n += 4;
  }
}

// Writes the digits of u so that the last one stands just before `end`;
// returns where the first one stands.
inline char* write_digits_backward(char* end, uint32_t u) {
  while (u >= 100) {
    uint32_t pair = u % 100;
    u /= 100;
    end -= 2;
    memcpy(end, kPairs.text + 2 * pair, 2);
  }
  if (u >= 10) {
    end -= 2;
    memcpy(end, kPairs.text + 2 * u, 2);
  } else {
    *--end = digit(u);
  }
  return end;
}

// Exactly n digits of u (u < 10^n), leading zeros included.
inline void write_fixed(char* dst, uint32_t u, int n) {
  for (int i = n - 1; i >= 0; --i) {
    dst[i] = digit(u % 10);
    u /= 10;
  }
}

// Two digits, as printf's "%02d" gives them for 0 to 99.
inline void write_two(char* dst, uint32_t u) { memcpy(dst, kPairs.text + 2 * u, 2); }

enum IntPad {
  kPadBlank,  // "%<w>d"
  kPadPlus,   // "%+<w>d"
  kPadZero,   // "%0<w>d"
};

// Writes v as printf's "%<width>d", "%+<width>d" or "%0<width>d" writes it
// and returns the number of characters written (width, or more when v needs
// more room).
inline int put_int(char* dst, int32_t v, int width, IntPad pad) {
  const bool negative = v < 0;
  // The magnitude in unsigned arithmetic, so that INT32_MIN has one too.
  const uint32_t u = negative ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
  const bool sign = negative || pad == kPadPlus;
  const int len = count_digits(u) + (sign ? 1 : 0);
  const int total = len < width ? width : len;
  char* first_digit = write_digits_backward(dst + total, u);
  if (pad == kPadZero) {
    char* p = dst;
    if (sign) *p++ = '-';
    while (p < first_digit) *p++ = '0';
  } else {
    char* p = first_digit;
    if (sign) *--p = negative ? '-' : '+';
    while (p > dst) *--p = ' ';
  }
  return total;
}

// The conversion of put_int followed by the decimal insertion of the proper
// motion columns: the last character moves one place right and a point takes
// its place, so values in tenths read as units with one decimal (no zero
// stands before the point of a value below 1.0).
inline int put_tenths(char* dst, int32_t v, int width, IntPad pad) {
  int n = put_int(dst, v, width, pad);
  dst[n] = dst[n - 1];
  dst[n - 1] = '.';
  return n + 1;
}

}  // namespace digits
