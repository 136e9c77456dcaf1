/*
 * Tests the field table that filters and sorts use: each row's letter and scale, how typed limits
 * become scaled 32-bit bounds, how sort keys fill their sixteen slots, the list of active rows,
 * and the rounded total proper motion.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "core/record.h"
#include "core/run_state.h"
#include "driver/sort_key_text.h"
#include "support/test_engine.h"

namespace vorn {

namespace {

class FieldTableTest : public ::testing::Test, public TestEngine {};

// Rows sit in the order of the letters, one scale per letter, and are followed by a row whose
// letter is '\0', which find_field never returns.
TEST_F(FieldTableTest, RowsHaveTheirLettersAndScalesInFilterOrder) {
  const char letters[] = "rixyadmeocp";
  const double scales[] = {3600000, 1, 206264806.24709636, 206264806.24709636, 3600000, 3600000, 100, 1000, 1, 1, 10};
  for (int i = 0; i < kFieldRows; ++i) {
    EXPECT_EQ(field_table[i].letter, letters[i]);
    EXPECT_EQ(field_table[i].scale, scales[i]) << letters[i];
    EXPECT_EQ(field_table[i].active, 0);
    EXPECT_EQ(find_field(run, letters[i]), &field_table[i]);
  }
  EXPECT_EQ(field_table[kFieldRows].letter, '\0');
  for (char none : {'s', 'z', 'q', 'R', '\0'}) EXPECT_EQ(find_field(run, none), nullptr) << int(none);
}

// With bit 1 of present alone the lower value sets both ends; with bit 2 alone the lower end is
// open, which scaling by 100 pushes to INT32_MIN. For 'd' a bound is (dec + 90) * 3600000, so -30
// becomes 216000000, and 'x' truncates 0.001 * 206264806.247 to 206264.
TEST_F(FieldTableTest, LimitsFollowPresenceScaleOffsetAndOrder) {
  struct Case {
    char letter;
    double a, b;
    int present;
    int32_t min, max;
  } cases[] = {
      {'m', 10, 12.5, 3, 1000, 1250},
      {'m', 12, 0, 1, 1200, 1200},
      {'m', 0, 11, 2, INT32_MIN, 1100},  // open lower limit, beyond 32 bits once scaled
      {'m', 12.5, 10, 3, 1000, 1250},    // exchanged
      {'i', 0, 10, 2, -2147483647, 10},  // scale 1 keeps the open limit as it is
      {'d', -30, -20, 3, 216000000, 252000000},
      {'d', 0, -60, 2, INT32_MIN + 324000000, 108000000},
      {'d', 0, 0, 0, 324000000, 324000000},
      {'a', 350, 10, 3, 1260000000, 36000000},  // a range through RA 0 stays as typed
      {'x', 0.001, 0, 1, 206264, 206264},
      {'y', -0.001, 0.001, 3, -206264, 206264},
      {'p', 5, 0, 1, 50, 50},
      {'o', 3, 1, 3, 1, 3},
      {'c', 2, 33, 3, 2, 33},
      {'e', 1998.5, 2000, 3, 1998500, 2000000},
      {'r', 0, 0.5, 3, 0, 1800000},
  };
  for (const Case& c : cases) {
    reset_field_table(run);
    ASSERT_EQ(set_field_limits(run, c.letter, c.a, c.b, c.present), 0) << c.letter;
    FieldEntry* row = find_field(run, c.letter);
    EXPECT_EQ(row->active, 1) << c.letter;
    EXPECT_EQ(row->min, c.min) << c.letter << " " << c.a << "," << c.b;
    EXPECT_EQ(row->max, c.max) << c.letter << " " << c.a << "," << c.b;
  }
}

// A letter with no row returns -1 and leaves every row inactive, the end row included.
TEST_F(FieldTableTest, LimitsForALetterWithoutRowChangeNothing) {
  for (char letter : {'s', 'z', 'q', '\0'}) {
    EXPECT_EQ(set_field_limits(run, letter, 1, 2, 3), -1) << int(letter);
    for (int i = 0; i <= kFieldRows; ++i) EXPECT_EQ(field_table[i].active, 0);
  }
}

// A sign must be followed by a letter, and each letter within the first sixteen must name a row; a
// key written without a sign becomes '+'.
TEST_F(FieldTableTest, SortKeysTakeLettersWithOptionalSigns) {
  struct Case {
    const char* text;
    int result;
    const char* keys;  // sign and letter per slot, as sort_key_text gives them
  } cases[] = {
      {"m-r", 0, "+m-r"},
      {"+a-d", 0, "+a-d"},
      {"-mm", 0, "+m+m"},  // the direction lives in the row: the last mention wins
      {"", 0, ""},
      {"rixyadmeocprixyad", 0, "+r+i+x+y+a+d+m+e+o+c+p+r+i+x+y+a"},  // 17th ignored
      {"rixyadmeocprixyaq", 0, "+r+i+x+y+a+d+m+e+o+c+p+r+i+x+y+a"},  // even when it names no row
      {"m-", -1, nullptr},
      {"s", -1, nullptr},
      {"mq", -1, nullptr},
      {"+", -1, nullptr},
  };
  for (const Case& c : cases) {
    reset_field_table(run);
    EXPECT_EQ(set_sort_keys(run, c.text), c.result) << c.text;
    if (c.keys != nullptr) {
      EXPECT_EQ(sort_key_text(run), c.keys) << c.text;
    }
  }
}

// A shorter list overwrites from slot 0 and leaves the later slots as they were, so 'r' survives
// in slot 1.
TEST_F(FieldTableTest, LaterSortKeysOverwriteFromTheFirstSlot) {
  ASSERT_EQ(set_sort_keys(run, "mr"), 0);
  ASSERT_EQ(set_sort_keys(run, "-a"), 0);
  EXPECT_EQ(sort_key_text(run), "-a+r");
}

// Rows are listed in table order, not in the order they were set, and the list ends at a null
// pointer.
TEST_F(FieldTableTest, ActiveRowsAreListedInTableOrder) {
  field_table[kRowM].active = 1;
  field_table[kRowR].active = 1;
  field_table[kRowX].active = 1;
  build_active_rows(run);
  EXPECT_EQ(active_rows[0], &field_table[kRowR]);
  EXPECT_EQ(active_rows[1], &field_table[kRowX]);
  EXPECT_EQ(active_rows[2], &field_table[kRowM]);
  EXPECT_EQ(active_rows[3], nullptr);

  reset_field_table(run);
  build_active_rows(run);
  EXPECT_EQ(active_rows[0], nullptr);
}

// Rounded to nearest: sqrt(8) = 2.83 gives 3 and sqrt(2) gives 1; squaring 2000000 needs more than
// 32 bits.
TEST(ComputePmTotal, RoundsTheRootOfTheSumOfSquares) {
  struct Case {
    int32_t pm_ra, pm_dec, total;
  } cases[] = {{3, 4, 5}, {-3, -4, 5}, {0, 0, 0}, {1, 1, 1}, {2, 2, 3}, {5, 5, 7}, {-2000000, 0, 2000000}};
  for (const Case& c : cases) EXPECT_EQ(compute_pm_total(c.pm_ra, c.pm_dec), c.total) << c.pm_ra << "," << c.pm_dec;
}

}  // namespace

}  // namespace vorn
