// Conversions from floating point to the catalogue's 32-bit integer units.
#pragma once

#include <cstdint>

namespace vorn {

// Every float-to-int32 conversion of the tool goes through here. The value is
// truncated toward zero (-5401097.2 becomes -5401097); a value outside the
// 32-bit signed range, or NaN, gives -2147483648, which no field can hold
// legitimately and which compares below every real limit.
inline int32_t trunc_to_int32(double v) {
  if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(v);
}

}  // namespace vorn
