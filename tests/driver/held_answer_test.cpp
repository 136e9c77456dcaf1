// Held answers: the bytes a worker holds come out as the text writer would
// have printed them, and an answer written again after a hand-back leaves
// out exactly what was written before.
#include <gtest/gtest.h>

#include <string>

#include "core/console.h"
#include "driver/held_answer.h"

namespace vorn {

namespace {

// Standard output only: "#head\n", then two lines.
HeldAnswer listing() {
  HeldAnswer a;
  hold_bytes(a, "#head\n", 6, false);
  hold_bytes(a, "line1\n", 6, false);
  hold_bytes(a, "line2\n", 6, false);
  return a;
}

TEST(HeldAnswer, WritingAgainLeavesOutWhatWasWritten) {
  const struct {
    size_t skip;
    const char* out;
  } cases[] = {
      {0, "#head\nline1\nline2\n"},
      {6, "line1\nline2\n"},
      {8, "ne1\nline2\n"},
      {18, ""},
      {40, ""},
  };
  out_take_buffered();
  for (const auto& c : cases) {
    const HeldAnswer a = listing();
    size_t skip = c.skip;
    size_t written = 0;
    EXPECT_EQ(write_held(a, &skip, false, &written), 0);
    EXPECT_EQ(out_take_buffered(), c.out) << c.skip;
    EXPECT_EQ(written, std::string(c.out).size()) << c.skip;
    EXPECT_EQ(skip, c.skip > 18 ? c.skip - 18 : 0) << c.skip;
  }
}

// A message hands the run back: what stands before it is written, the
// message and what follows are not.
TEST(HeldAnswer, AMessageStopsTheWritingBeforeIt) {
  HeldAnswer a = listing();
  hold_bytes(a, "****Bad chunk\n", 14, true);
  hold_bytes(a, "line3\n", 6, false);
  out_take_buffered();
  size_t skip = 0;
  size_t written = 0;
  EXPECT_EQ(write_held(a, &skip, true, &written), 1);
  EXPECT_EQ(out_take_buffered(), "#head\nline1\nline2\n");
  EXPECT_EQ(written, 18u);
}

TEST(HeldAnswer, AClearedAnswerHoldsNothingAndKeepsItsRoom) {
  HeldAnswer a = listing();
  hold_bytes(a, "****message\n", 12, true);
  const size_t room = a.bytes.size();
  clear_answer(a);
  hold_bytes(a, "again\n", 6, false);
  out_take_buffered();
  size_t skip = 0;
  EXPECT_EQ(write_held(a, &skip, true, nullptr), 0);
  EXPECT_EQ(out_take_buffered(), "again\n");
  EXPECT_EQ(a.bytes.size(), room);
}

}  // namespace

}  // namespace vorn
