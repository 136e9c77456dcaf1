/*
 * Checks trunc_to_int32: fractions are dropped toward zero, and any value outside the 32-bit
 * range, infinity or NaN comes back as INT32_MIN, which -2147483648.0 itself also yields.
 */
#include <gtest/gtest.h>

#include <limits>

#include "core/convert.h"

namespace vorn {

TEST(TruncToInt32, TruncatesTowardZeroAndMapsOutOfRangeToMin) {
  struct Case {
    double in;
    int32_t want;
  } cases[] = {{-5401097.2, -5401097}, {5401097.9, 5401097}, {2147483647.0, 2147483647},
               {2147483648.0, INT32_MIN}, {-2147483648.0, INT32_MIN}, {-2147483648.9, INT32_MIN},
               {-2147483649.0, INT32_MIN}, {std::numeric_limits<double>::infinity(), INT32_MIN},
               {std::numeric_limits<double>::quiet_NaN(), INT32_MIN}};
  for (const Case& c : cases) EXPECT_EQ(trunc_to_int32(c.in), c.want) << c.in;
}

}  // namespace vorn
