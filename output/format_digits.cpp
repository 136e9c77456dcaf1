#include "output/format_digits.h"

namespace vorn {

namespace digits {

int put_int_any(char* dst, int32_t v, int width, IntPad pad) {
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

}  // namespace digits

}  // namespace vorn
