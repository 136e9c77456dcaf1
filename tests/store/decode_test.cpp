// The code rules with hand-made side tables.
#include <gtest/gtest.h>

#include "store/record_decode.h"
#include "store/store.h"

namespace vorn {

namespace {

// Hand-made side tables for the decoders: six 4-byte and two 2-byte motion entries, two 2-byte
// magnitude entries, all big-endian, and a 16-entry nobs table. The member t points into this
// object's own arrays, so a copy's t would still point at the original's bytes.
struct Tables {
  uint8_t pm32[4 * 6];
  uint8_t pm16[2 * 2];
  uint8_t mag[2 * 2];
  ChunkTables t{};

  Tables() {
    // Stored motions carry a bias of 2048, so entry 5 is written as 100000 + 2048 and decodes to
    // 100000, as the case with code 6144 + 5 expects.
    const int32_t pm32_entries[] = {0, 1, 2, 3, 4, 100000 + 2048};
    for (int i = 0; i < 6; ++i) put(pm32 + 4 * i, static_cast<uint32_t>(pm32_entries[i]), 4);
    // The negative entries go in as two's complement truncated to 16 bits. Motion code 4096 + 0
    // then decodes to -30000 - 2048 = -32048.
    put(pm16, static_cast<uint32_t>(-30000), 2);
    put(pm16 + 2, 30000, 2);
    put(mag, static_cast<uint32_t>(-450), 2);
    put(mag + 2, 1100, 2);
    t = ChunkTables{6, 2, 2, {}, pm32, pm16, mag};
    // The entries 16 to 31 differ from the codes, so a case can tell a table lookup from a direct
    // code.
    for (int i = 0; i < 16; ++i) t.nobs_table[i] = static_cast<int8_t>(16 + i);
    // The entry -128 tests that nobs entries are read as signed. Code 31 then decodes to -128 + 2
    // = -126.
    t.nobs_table[15] = -128;
  }
  static void put(uint8_t* p, uint32_t v, int bytes) {
    // Writes the most significant byte first. For example, v = 1100 with bytes = 2 gives 0x04,
    // 0x4C.
    for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(v >> (8 * (bytes - 1 - i)));
  }
};

TEST(CodeRules, MagnitudeNobsAndMotionCodes) {
  Tables tables;
  const ChunkTables& t = tables.t;
  struct Case {
    const char* rule;
    int code;
    int32_t want;
  } cases[] = {
      {"mag", 0, 0},
      {"mag", 949, 949},                 // 16.99, no table
      {"mag", 950, -450},                // mag_table[0]
      {"mag", 951, 1100},
      {"nobs", 0, 2},
      {"nobs", 15, 17},
      {"nobs", 16, 16 + 2},              // nobs_table[0] + 2
      {"nobs", 31, -128 + 2},            // the entry is signed
      {"pm", 0, -2048},
      {"pm", 4095, 2047},
      {"pm", 2048, 0},
      {"pm", 4096 + 0, -30000 - 2048},   // pm_table16[0]
      {"pm", 4096 + 1, 30000 - 2048},
      {"pm", 6144 + 5, 100000},          // pm_table32[5]
      {"pm", 6144 + 0, -2048},
  };
  for (const Case& c : cases) {
    // Picks the decoder by the first letter of the rule: m for magnitude, n for nobs, and anything
    // else for motion.
    int32_t got = c.rule[0] == 'm' ? decode_mag(c.code, t) : c.rule[0] == 'n' ? decode_nobs(c.code, t) : decode_pm(c.code, t);
    EXPECT_EQ(got, c.want) << c.rule << " code " << c.code;
  }
}

TEST(CodeRules, AMotionTableEntryAtTheBottomOfTheRangeWrapsInsteadOfOverflowing) {
  Tables tables;
  // The unsigned entry 0x80000000 less the 2048 bias wraps to 0x7FFFF800, which is 2147481600. It
  // does not become a signed overflow.
  Tables::put(tables.pm32, 0x80000000u, 4);
  EXPECT_EQ(decode_pm(6144, tables.t), static_cast<int32_t>(0x80000000u - 2048u));
}

// The place check every walk makes on every record: RA below 360 degrees,
// SPD inside the zone, RA key not below the record before.
TEST(PlaceCheck, RecordsOutsideTheirPlaceAreRefused) {
  // in_place is the result key_in_place is expected to give for these values of ra_base, ra_key,
  // spd_offset and previous_key.
  struct Case {
    const char* what;
    int32_t ra_base;
    uint32_t ra_key;
    uint32_t spd_offset;
    uint32_t previous_key;
    bool in_place;
  } cases[] = {
      {"first record of chunk 0", 0, 0, 0, 0, true},
      {"last RA of chunk 77", 77 * kChunkWidth, static_cast<uint32_t>(kLastRa - 77 * kChunkWidth), 0, 0, true},
      {"360 degrees in chunk 77", 77 * kChunkWidth, static_cast<uint32_t>(kLastRa + 1 - 77 * kChunkWidth), 0, 0, false},
      {"18-byte record at the last RA", 0, static_cast<uint32_t>(kLastRa), 0, 0, true},
      {"18-byte record at 360 degrees", 0, static_cast<uint32_t>(kLastRa) + 1, 0, 0, false},
      {"18-byte record whose full RA is the largest", 0, 0xFFFFFFFFu, 0, 0, false},
      // A damaged 18-byte zone whose index names chunk 40: base plus full RA
      // passes 2^32 and would come back as 78253990 mas.
      {"18-byte record in chunk 40 carried past 2^32", 40 * kChunkWidth, 3702132646u, 0, 0, false},
      {"last SPD of the zone", 0, 5, static_cast<uint32_t>(kZoneHeight) - 1, 5, true},
      {"SPD past the zone", 0, 5, static_cast<uint32_t>(kZoneHeight), 5, false},
      {"RA equal to the record before", 3 * kChunkWidth, 100, 0, 100, true},
      {"RA below the record before", 3 * kChunkWidth, 99, 0, 100, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(key_in_place(c.ra_base, c.ra_key, c.spd_offset, c.previous_key), c.in_place) << c.what;
  }
}

}  // namespace

}  // namespace vorn
