// Decimal conversion of integers straight into a line buffer. The record line
// is written for every star a query returns, so its integer columns are built
// here by hand instead of through a format-string conversion; each helper
// gives exactly the bytes of the printf conversion named in its comment,
// including values that are too wide for the column and widen it. The
// tables are built by the compiler, never at run time.
#pragma once

#include <cstdint>
#include <cstring>

namespace vorn {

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

// "%3d" of 0 to 999, four bytes apart: "  0", "  1", ..., "999". The last
// two (or one) of the three characters are "%2d" ("%1d") of values that fit.
struct SmallNumbers {
  char text[1000][4];
  constexpr SmallNumbers() : text() {
    for (int i = 0; i < 1000; ++i) {
      text[i][0] = i >= 100 ? static_cast<char>('0' + i / 100) : ' ';
      text[i][1] = i >= 10 ? static_cast<char>('0' + i / 10 % 10) : ' ';
      text[i][2] = static_cast<char>('0' + i % 10);
      text[i][3] = '\0';
    }
  }
};
inline constexpr SmallNumbers kSmall;

inline char digit(uint32_t d) { return static_cast<char>('0' + d); }

// Two digits, as printf's "%02d" gives them for 0 to 99.
inline void write_two(char* dst, uint32_t u) { memcpy(dst, kPairs.text + 2 * u, 2); }

// Exactly N digits of u (u < 10^N), leading zeros included, in straight-line
// code: groups of four, then pairs.
template <int N>
inline void write_fixed(char* dst, uint32_t u) {
  if constexpr (N > 4) {
    write_fixed<N - 4>(dst, u / 10000);
    write_fixed<4>(dst + N - 4, u % 10000);
  } else if constexpr (N == 4) {
    write_two(dst, u / 100);
    write_two(dst + 2, u % 100);
  } else if constexpr (N == 3) {
    dst[0] = digit(u / 100);
    write_two(dst + 1, u % 100);
  } else if constexpr (N == 2) {
    write_two(dst, u);
  } else {
    dst[0] = digit(u);
  }
}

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
    write_two(end, pair);
  }
  if (u >= 10) {
    end -= 2;
    write_two(end, u);
  } else {
    *--end = digit(u);
  }
  return end;
}

enum IntPad {
  kPadBlank,  // "%<w>d"
  kPadPlus,   // "%+<w>d"
  kPadZero,   // "%0<w>d"
};

// Writes v as printf's "%<width>d", "%+<width>d" or "%0<width>d" writes it
// and returns the number of characters written (width, or more when v needs
// more room). Any value and width; the general path behind put_int.
int put_int_any(char* dst, int32_t v, int width, IntPad pad);

// put_int_any for a width known at compile time, with straight-line code for
// the values a catalogue holds: small counts and errors from the table,
// zero-padded numbers as fixed digits, signed values over a field of
// blanks. Any other value takes the general path.
template <int Width, IntPad Pad>
inline int put_int(char* dst, int32_t v) {
  static_assert(Width >= 1 && Width <= 8);
  constexpr uint32_t kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
  if constexpr (Pad == kPadBlank && Width <= 3) {
    if (v >= 0 && static_cast<uint32_t>(v) < kPowersOfTen[Width]) {
      memcpy(dst, kSmall.text[v] + 3 - Width, Width);
      return Width;
    }
  } else if constexpr (Pad == kPadZero) {
    if (v >= 0 && static_cast<uint32_t>(v) < kPowersOfTen[Width]) {
      write_fixed<Width>(dst, static_cast<uint32_t>(v));
      return Width;
    }
  } else {
    const bool negative = v < 0;
    const uint32_t u = negative ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
    const bool sign = negative || Pad == kPadPlus;
    if (u < kPowersOfTen[Width - (sign ? 1 : 0)]) {
      memcpy(dst, "        ", Width);
      char* first_digit = write_digits_backward(dst + Width, u);
      if (sign) first_digit[-1] = negative ? '-' : '+';
      return Width;
    }
  }
  return put_int_any(dst, v, Width, Pad);
}

// The conversion of put_int followed by the decimal insertion of the proper
// motion columns: the last character moves one place right and a point takes
// its place, so values in tenths read as units with one decimal (no zero
// stands before the point of a value below 1.0).
template <int Width, IntPad Pad>
inline int put_tenths(char* dst, int32_t v) {
  const int n = put_int<Width, Pad>(dst, v);
  dst[n] = dst[n - 1];
  dst[n - 1] = '.';
  return n + 1;
}

}  // namespace digits

}  // namespace vorn
