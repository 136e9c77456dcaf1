// The motion bound of a chunk, which the search at another epoch widens its
// window by: never below what a record of the chunk can decode to.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstdint>
#include <vector>

#include "store/motion_bound.h"
#include "store/record_decode.h"

namespace vorn {
namespace {

struct Tables {
  std::vector<uint8_t> bytes32;
  std::vector<uint8_t> bytes16;
  ChunkTables t{};
};

// Side tables holding `wide` and `narrow` entries as stored (motion + 2048).
Tables make_tables(const std::vector<int64_t>& wide, const std::vector<int32_t>& narrow) {
  Tables m;
  for (int64_t e : wide) {
    uint32_t u = static_cast<uint32_t>(e);
    for (int shift = 24; shift >= 0; shift -= 8) m.bytes32.push_back(static_cast<uint8_t>(u >> shift));
  }
  for (int32_t e : narrow) {
    uint16_t u = static_cast<uint16_t>(e);
    m.bytes16.push_back(static_cast<uint8_t>(u >> 8));
    m.bytes16.push_back(static_cast<uint8_t>(u));
  }
  m.t.pm32_count = static_cast<int16_t>(wide.size());
  m.t.pm16_count = static_cast<int16_t>(narrow.size());
  m.t.pm_table32 = m.bytes32.data();
  m.t.pm_table16 = m.bytes16.data();
  return m;
}

TEST(ChunkMotionBound, IsTheLargestDecodableMotionAndNeverBelowTheDirectRange) {
  struct Case {
    const char* name;
    std::vector<int64_t> wide;
    std::vector<int32_t> narrow;
    int32_t bound;
  };
  const Case cases[] = {
      {"no tables: the direct codes' -204.8 mas/yr", {}, {}, 2048},
      {"small entries do not lower it", {2048 + 10}, {2048 - 10}, 2048},
      {"a fast star in pm_table16", {}, {2048 + 100, 2048 - 30000}, 30000},
      {"a faster one in pm_table32", {2048 + 150000}, {2048 + 30000}, 150000},
      {"negative motions count by size", {2048 - 2000000}, {}, 2000000},
      {"an entry that wraps is bounded by its decoded motion", {2048LL + INT32_MIN}, {}, INT32_MAX},
      {"an entry below the bias wraps as the decoder wraps it", {INT32_MIN}, {}, 2147481600},
  };
  for (const Case& c : cases) {
    Tables m = make_tables(c.wide, c.narrow);
    EXPECT_EQ(chunk_motion_bound(m.t), c.bound) << c.name;
    // Every entry decodes, through the record decoder, to at most the bound
    // (which saturates at INT32_MAX for a motion of -2^31).
    for (size_t i = 0; i < c.wide.size(); ++i) {
      int32_t motion = decode_pm(kPmEscapeBit + kPmTable32Bit + static_cast<int>(i), m.t);
      EXPECT_LE(std::min<int64_t>(std::llabs(static_cast<int64_t>(motion)), INT32_MAX), c.bound) << c.name;
    }
    for (size_t i = 0; i < c.narrow.size(); ++i) {
      int32_t motion = decode_pm(kPmEscapeBit + static_cast<int>(i), m.t);
      EXPECT_LE(std::abs(motion), c.bound) << c.name;
    }
  }
  // The direct codes: 0 to 4095 less 2048.
  Tables none = make_tables({}, {});
  for (int code : {0, 2048, 4095}) EXPECT_LE(std::abs(decode_pm(code, none.t)), kDirectPmBound);
}

}  // namespace
}  // namespace vorn
