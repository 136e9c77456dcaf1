// The synthetic catalogue: counts, order, value ranges, escapes, formats.
#include <gtest/gtest.h>

#include <algorithm>

#include "store/store.h"
#include "store/zone_format.h"
#include "tools/mkcat/generator.h"
#include "tools/mkcat/zone_writer.h"

namespace vorn {

namespace {

// Counts stars whose chunk slot, ra / kChunkWidth, equals slot. The stars need not be sorted
// because the whole vector is scanned on every call, so a loop over all slots costs slots times
// stars.
int chunk_count_in_slot(const std::vector<StarRecord>& stars, int slot) {
  return static_cast<int>(std::count_if(stars.begin(), stars.end(), [&](const StarRecord& s) { return s.ra / kChunkWidth == slot; }));
}

// Checks zones 1, 41, 120 and 169 against each other's rules. ASSERT stops a zone at its first bad
// star, so one broken rule reports once instead of once per star.
TEST(Generator, ZonesHoldTheirShareOfTheNumberingInRaOrderWithValuesInRange) {
  for (int zone : {1, 41, 120, 169}) {
    std::vector<StarRecord> stars = zone_stars(GenConfig{}, zone);
    // The zone is used as an index with zone - 1 beside it, so zones count from 1. For zone 41 the
    // test expects zone_start[41] - zone_start[40] stars, and star i must carry the number
    // zone_start[40] + i.
    ASSERT_EQ(static_cast<int32_t>(stars.size()), zone_start[zone] - zone_start[zone - 1]) << zone;
    for (size_t i = 0; i < stars.size(); ++i) {
      const StarRecord& s = stars[i];
      ASSERT_EQ(s.number, zone_start[zone - 1] + static_cast<int32_t>(i));
      ASSERT_EQ(s.zone, zone);
      if (i > 0) {
        // The comparison is less-or-equal, so two neighbouring stars may share an RA; the order
        // only must never go backwards.
        ASSERT_LE(stars[i - 1].ra, s.ra) << s.number;
      }
      ASSERT_TRUE(s.ra >= 0 && s.ra <= kLastRa) << s.number;
      // Zone z covers the half-open SPD band [(z - 1) * kZoneHeight, z * kZoneHeight). For zone 1
      // that is [0, kZoneHeight), and a star exactly on a boundary belongs to the upper zone.
      ASSERT_TRUE(s.spd >= (zone - 1) * kZoneHeight && s.spd < zone * kZoneHeight) << s.number;
      // The epoch range is inclusive at both ends, 2048 values. Its top, kEpochBase + 2047, is the
      // case named "epoch code 2047" in the escape test below.
      ASSERT_TRUE(s.epoch >= kEpochBase && s.epoch <= kEpochBase + 2047) << s.number;
      ASSERT_TRUE(s.sig_ra >= 0 && s.sig_ra <= 255 && s.sig_dec >= 0 && s.sig_dec <= 255) << s.number;
      ASSERT_TRUE(s.sig_pm_ra >= 0 && s.sig_pm_ra <= 511 && s.sig_pm_dec >= 0 && s.sig_pm_dec <= 511) << s.number;
      // Ncat runs from 2 to 33. The escape test names 33 "Ncat code 31", so the code is ncat - 2.
      ASSERT_TRUE(s.ncat >= 2 && s.ncat <= 33) << s.number;
      ASSERT_GE(s.nobs, 2) << s.number;
    }
  }
}

// Determinism: planning zone 12 twice with one config must give identical bytes, and changing only
// the seed must move star 100. Star counts come from zone_start rather than the seed, so the sizes
// must still agree before index 100 is read.
TEST(Generator, TheSameSeedGivesTheSameBytesAndAnotherSeedOtherStars) {
  GenConfig one;
  GenConfig two;
  two.seed = 2;
  EXPECT_EQ(plan_zone(one, 12).bytes, plan_zone(one, 12).bytes);
  std::vector<StarRecord> a = zone_stars(one, 12);
  std::vector<StarRecord> b = zone_stars(two, 12);
  ASSERT_EQ(a.size(), b.size());
  EXPECT_NE(a[100].ra, b[100].ra);
}

// Zone 5 is planned with default settings. Each star-side check reaches one escape path or code
// limit; the loop then confirms that chunk headers really carry entries in each side table.
TEST(Generator, EveryEscapeTableAndEveryCodeLimitIsUsed) {
  // Zone 5 in 17-byte records: its stars and its chunk headers.
  ZonePlan plan = plan_zone(GenConfig{}, 5);
  ASSERT_EQ(plan.record_length, kRecordLength17);
  auto any = [&](auto pred) { return std::any_of(plan.stars.begin(), plan.stars.end(), pred); };
  // pm16 holds for a motion outside the direct range -2048..2047 whose value plus 2048 still fits
  // int16. pm32 holds once that sum leaves int16. For example, 5000 gives 7048, which is pm16;
  // 40000 gives 42048 > 32767, which is pm32.
  auto pm16 = [](int32_t v) { return (v < -2048 || v > 2047) && v + 2048 >= INT16_MIN && v + 2048 <= INT16_MAX; };
  auto pm32 = [](int32_t v) { return v + 2048 < INT16_MIN || v + 2048 > INT16_MAX; };
  // Magnitudes are in hundredths. The message for 1699 names mag_code 949, so a direct magnitude
  // code is mag - 750 (1699 - 750 = 949). Values below 750 or above 1699 must take another path.
  EXPECT_TRUE(any([](const StarRecord& s) { return s.mag < 750; })) << "magnitudes above 7.50";
  EXPECT_TRUE(any([](const StarRecord& s) { return s.mag > 1699; })) << "magnitudes below 16.99";
  EXPECT_TRUE(any([](const StarRecord& s) { return s.mag == 1699; })) << "mag_code 949";
  EXPECT_TRUE(any([](const StarRecord& s) { return s.nobs > 17; })) << "Nobs through nobs_table";
  EXPECT_TRUE(any([](const StarRecord& s) { return s.nobs == 60; })) << "Nobs code 31";
  EXPECT_TRUE(any([](const StarRecord& s) { return s.ncat == 33; })) << "Ncat code 31";
  EXPECT_TRUE(any([&](const StarRecord& s) { return pm16(s.pm_ra) || pm16(s.pm_dec); })) << "pm_table16";
  EXPECT_TRUE(any([&](const StarRecord& s) { return pm32(s.pm_ra) || pm32(s.pm_dec); })) << "pm_table32";
  // Direct motion codes are pm + 2048: -2048 gives code 0 and 2047 gives code 4095, the two ends
  // of the range.
  EXPECT_TRUE(any([](const StarRecord& s) { return s.pm_ra == -2048; })) << "motion code 0";
  EXPECT_TRUE(any([](const StarRecord& s) { return s.pm_dec == 2047; })) << "motion code 4095";
  EXPECT_TRUE(any([](const StarRecord& s) { return s.epoch == kEpochBase + 2047; })) << "epoch code 2047";

  // Each counter tallies the non-empty chunks whose header has a non-zero count byte for that
  // table, so a table that is never filled leaves its counter at 0.
  int counts[3] = {};   // chunks with pm_table32, pm_table16, mag_table entries
  for (int slot = 0; slot < kChunkSlots; ++slot) {
    // The index is a run of big-endian 32-bit offsets starting at kIndexAt. Slot s spans from
    // entry s to entry s + 1, so the loop reads kChunkSlots + 1 entries. Equal offsets mean an
    // empty chunk with no header to inspect.
    int32_t at = load_be32s(plan.bytes.data() + kIndexAt + 4 * slot);
    int32_t end = load_be32s(plan.bytes.data() + kIndexAt + 4 * (slot + 1));
    if (at == end) continue;
    counts[0] += plan.bytes[static_cast<size_t>(at + kPm32CountAt)] > 0;
    counts[1] += plan.bytes[static_cast<size_t>(at + kPm16CountAt)] > 0;
    counts[2] += plan.bytes[static_cast<size_t>(at + kMagCountAt)] > 0;
  }
  EXPECT_GT(counts[0], 0);
  EXPECT_GT(counts[1], 0);
  EXPECT_GT(counts[2], 0);
}

// With default settings, zones 1, 2 and 169 get 18-byte records and zones 5, 12, 13 and 120 get
// 17-byte ones. With auto_long off, only long_zones decide: zone 5 rises to 18 bytes and zone 1
// falls to 17.
TEST(Generator, SparseZonesGet18ByteRecordsUnlessTheListSaysOtherwise) {
  struct Case {
    int zone;
    int record_length;
  } defaults[] = {{1, 18}, {2, 18}, {169, 18}, {5, 17}, {12, 17}, {13, 17}, {120, 17}};
  for (const Case& c : defaults) EXPECT_EQ(plan_zone(GenConfig{}, c.zone).record_length, c.record_length) << c.zone;

  GenConfig listed;
  listed.auto_long = false;
  listed.long_zones = {5};
  EXPECT_EQ(plan_zone(listed, 5).record_length, 18);
  EXPECT_EQ(plan_zone(listed, 1).record_length, 17);
}

// Zone 1 laid out in 17-byte records fails lookup_finds_every_star, while zone 5 passes. This
// matches the defaults above, where zone 1 is given 18 bytes.
TEST(Generator, TheLookupCheckTellsSparseLayoutsFromDenseOnes) {
  EXPECT_FALSE(lookup_finds_every_star(layout_zone(zone_stars(GenConfig{}, 1), kRecordLength17)));
  EXPECT_TRUE(lookup_finds_every_star(layout_zone(zone_stars(GenConfig{}, 5), kRecordLength17)));
}

// For each zone, finds the emptiest and fullest chunk over every slot except the last and requires
// hi >= min_ratio * max(lo, 1). The max keeps an empty chunk from turning the bound into 0: if lo
// = 0 in zone 41, hi must still reach 20.
TEST(Generator, DensityIsUnevenAcrossChunks) {
  struct Case {
    int zone;
    double min_ratio;   // the fullest chunk against the emptiest
  } cases[] = {{41, 20.0}, {100, 4.0}};
  for (const Case& c : cases) {
    std::vector<StarRecord> stars = zone_stars(GenConfig{}, c.zone);
    // lo starts at INT32_MAX so the first slot's count always replaces it.
    int lo = INT32_MAX;
    int hi = 0;
    for (int slot = 0; slot < kChunkSlots - 1; ++slot) {
      int n = chunk_count_in_slot(stars, slot);
      lo = std::min(lo, n);
      hi = std::max(hi, n);
    }
    EXPECT_GE(hi, c.min_ratio * std::max(lo, 1)) << "zone " << c.zone << ": " << lo << " to " << hi;
  }
}

// With default settings, slots 0 to 2 of zone 12 and slots 75 to 77 of zone 13 hold no stars.
// Setting empty_slots = {40} must also empty slot 40 of zone 50.
TEST(Generator, GapsLeaveTheirSlotsEmpty) {
  std::vector<StarRecord> twelve = zone_stars(GenConfig{}, 12);
  std::vector<StarRecord> thirteen = zone_stars(GenConfig{}, 13);
  for (int slot : {0, 1, 2}) EXPECT_EQ(chunk_count_in_slot(twelve, slot), 0) << slot;
  for (int slot : {75, 76, 77}) EXPECT_EQ(chunk_count_in_slot(thirteen, slot), 0) << slot;
  GenConfig cfg;
  cfg.empty_slots = {40};
  EXPECT_EQ(chunk_count_in_slot(zone_stars(cfg, 50), 40), 0);
}

// parse_zone_list accepts single zones, a-b ranges and "none" (an empty list), and merges
// duplicates ("5,5" gives {5}). It returns false for empty text, zones outside 1..169, reversed
// ranges, empty items, a dangling dash, letters, spaces and numbers too large. The zone vector is
// compared only on success.
TEST(Generator, ZoneListsReadRangesAndRefuseOtherText) {
  struct Case {
    const char* text;
    bool ok;
    std::vector<int> zones;
  } cases[] = {
      {"1-3,12,169", true, {1, 2, 3, 12, 169}}, {"none", true, {}}, {"7", true, {7}}, {"5,5", true, {5}},
      {"", false, {}}, {"0", false, {}}, {"170", false, {}}, {"3-1", false, {}}, {"1,,2", false, {}},
      {"1-", false, {}}, {"a", false, {}}, {"1 2", false, {}}, {"99999999999", false, {}},
  };
  for (const Case& c : cases) {
    std::vector<int> zones;
    EXPECT_EQ(parse_zone_list(c.text, zones), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(zones, c.zones) << c.text;
    }
  }
}

}  // namespace

}  // namespace vorn
