// Passing the records above a number range without decoding them: the walk
// must end exactly where next_record's walk ends, having counted the same
// records, printed the same trace lines and messages, and failed the same way.
#include <gtest/gtest.h>

#include "core/run_state.h"
#include "core/settings.h"
#include "store_test_support.h"

namespace vorn {

namespace {

// Where a walk from one star to the end of the scan scope ends, and what it
// printed on the way.
struct WalkEnd {
  int32_t count = 0;
  bool failed = false;
  int zone = 0;
  int chunk = 0;
  int32_t cursor = 0;
  Printed printed;
};

// Positions on star n, reads it, then walks to the end of the scope: record
// by record, or through skip_records_above(store, n) and whatever the walk still
// yields after it.
WalkEnd walk_from(StoreState& store, int32_t n, bool skip) {
  WalkEnd end;
  end.printed = capture([&] {
    StarRecord rec{};
    if (seek_number(store, n) != 0 || next_record(store, &rec) != 1) {
      end.failed = true;
      return;
    }
    end.count = 1;
    if (skip) end.count += skip_records_above(store, n, &end.failed);
    int r = 0;
    while (!end.failed && (r = next_record(store, &rec)) == 1) ++end.count;
    if (r < 0) end.failed = true;
  });
  end.zone = store.zone;
  end.chunk = store.chunk;
  end.cursor = store.cursor;
  return end;
}

void expect_same_end(const WalkEnd& skipped, const WalkEnd& walked, const std::string& what) {
  EXPECT_EQ(skipped.count, walked.count) << what;
  EXPECT_EQ(skipped.failed, walked.failed) << what;
  EXPECT_EQ(skipped.zone, walked.zone) << what;
  EXPECT_EQ(skipped.chunk, walked.chunk) << what;
  EXPECT_EQ(skipped.cursor, walked.cursor) << what;
  EXPECT_EQ(skipped.printed.out, walked.printed.out) << what;
  EXPECT_EQ(skipped.printed.err, walked.printed.err) << what;
}

// Runs the same targets twice in two fresh stores, one walking record by
// record, the other skipping; the second round of each meets the chunks and
// zones the first one has summarised.
void compare_walks(StoreState& store, const std::string& dir, const std::vector<int32_t>& numbers, int scope, bool verbose) {
  std::vector<WalkEnd> walked, skipped;
  for (bool skip : {false, true}) {
    use_catalogue(store, dir);
    ASSERT_EQ(store_init(store), 0);
    store.run->settings.scan_scope = scope;
    store.run->settings.run_flags = verbose ? kRunVerbose : 0;
    for (int round = 0; round < 2; ++round) {
      for (int32_t n : numbers) (skip ? skipped : walked).push_back(walk_from(store, n, skip));
    }
    store.run->settings.run_flags = 0;
  }
  ASSERT_EQ(skipped.size(), walked.size());
  for (size_t i = 0; i < walked.size(); ++i) {
    expect_same_end(skipped[i], walked[i],
                    "star " + std::to_string(numbers[i % numbers.size()]) + " round " +
                        std::to_string(i / numbers.size()) + " scope " + std::to_string(scope) +
                        (verbose ? " verbose" : ""));
  }
}

class SkipTest : public testing::Test, public TestEngine {
 protected:
  void TearDown() override {
    store.run->settings.scan_scope = kScopeCatalogue;
    store.run->settings.run_flags = 0;
    store_reset(store);
  }
};

// The last zones of the catalogue, so that a walk under scope 0 reaches its
// end: zones 160 to 169 hold 18-byte and 17-byte zones alike.
const std::string& last_zones() {
  static TempDir dir;
  static bool written = false;
  if (!written) {
    write_zones(GenConfig{}, {160, 161, 162, 163, 164, 165, 166, 167, 168, 169}, dir.path);
    written = true;
  }
  return dir.path;
}

TEST_F(SkipTest, EndsWhereTheRecordByRecordWalkEndsInEveryScope) {
  const std::vector<int32_t> numbers = {zone_start[159], zone_start[159] + 1234, zone_start[163] + 5,
                                        zone_start[168] - 1, zone_start[168], zone_start[169] - 1};
  for (int scope : {kScopeCatalogue, kScopeZone, kScopeChunk}) {
    for (bool verbose : {false, true}) compare_walks(store, last_zones(), numbers, scope, verbose);
  }
}

TEST_F(SkipTest, FailsWhereTheWalkFailsOnAMissingZone) {
  // The fixture lacks zones 3 and 42: a walk from zone 2 or 41 fails there.
  const std::vector<int32_t> numbers = {zone_start[1] + 7, zone_start[40] + 5000, zone_start[41] - 1};
  for (bool verbose : {false, true}) compare_walks(store, fixture_dir(), numbers, kScopeCatalogue, verbose);
}

// Zones 1 to 24, with the header of one chunk of zone 12 naming another
// slot and one chunk of zone 18 starting a star late (a numbering message,
// but the zone stays readable); zone 25 is missing. Every walk that passes
// zone 18 reports its numbering again, as the walk record by record does,
// rather than passing it silently on what an earlier walk counted there.
TEST_F(SkipTest, DamageMetWhileCountingIsReportedOnEveryVisit) {
  TempDir dir;
  std::vector<int> zones;
  for (int z = 1; z <= 24; ++z) zones.push_back(z);
  write_zones(GenConfig{}, zones, dir.path);
  std::string bytes = read_file(dir.path + "/z012.bin");
  bytes[static_cast<size_t>(chunk_position(bytes, 30)) + kChunkNumberAt] = 31;
  write_file(dir.path + "/z012.bin", bytes);
  bytes = read_file(dir.path + "/z018.bin");
  bytes[static_cast<size_t>(chunk_position(bytes, 40)) + kFirstNumberAt + 3] += 1;
  write_file(dir.path + "/z018.bin", bytes);
  const std::vector<int32_t> numbers = {zone_start[0] + 2, zone_start[13] + 5, zone_start[14] + 40, zone_start[6] + 1,
                                        zone_start[23] - 1};
  compare_walks(store, dir.path, numbers, kScopeCatalogue, false);
}

class SkipDamagedTest : public SkipTest {
 protected:
  void SetUp() override {
    bytes_ = read_file(fixture_dir() + "/z041.bin");
    stars_ = zone_stars(GenConfig{}, 41);
  }
  void write_zone() { write_file(dir_.path + "/z041.bin", bytes_); }
  uint8_t* at(int32_t pos) { return reinterpret_cast<uint8_t*>(&bytes_[static_cast<size_t>(pos)]); }
  // The byte offset in the file of star `number`'s record.
  int32_t record_at(int32_t number) {
    const int slot = stars_[static_cast<size_t>(number - zone_start[40])].ra / kChunkWidth;
    const int32_t chunk = chunk_position(bytes_, slot);
    const int32_t records = static_cast<int16_t>(load_be16u(at(chunk + kRecordsOffsetAt)));
    const int32_t first = load_be32s(at(chunk + kFirstNumberAt));
    return chunk + records + (number - first) * kRecordLength17;
  }

  TempDir dir_;
  std::string bytes_;
  std::vector<StarRecord> stars_;
};

// The records after the wanted range are counted from the chunk headers: a
// record there that the walk refuses is neither read nor reported, and the
// count is that of the undamaged zone. The walk still refuses that record,
// with its message, when it is wanted.
TEST_F(SkipDamagedTest, CountsARecordTheWalkRefusesWithoutReadingIt) {
  const int32_t damaged = zone_start[40] + static_cast<int32_t>(stars_.size()) / 2;
  const std::vector<int32_t> numbers = {zone_start[40] + 3, damaged - 2};
  write_zone();
  use_catalogue(store, dir_.path);
  store.run->settings.scan_scope = kScopeZone;
  std::vector<WalkEnd> intact;
  for (int32_t n : numbers) intact.push_back(walk_from(store, n, false));
  const std::string original = bytes_;

  struct Damage {
    const char* name;
    void (*apply)(uint8_t* record);
  } damages[] = {
      {"an escape code that indexes no table entry",
       [](uint8_t* p) {
         p[9] = 0xFF;  // magnitude code 1020 and more: mag_table entry 70 and more
         p[10] |= 0xC0;
       }},
      {"an RA below the record before it", [](uint8_t* p) { p[0] = p[1] = p[2] = 0; }},
  };
  for (const Damage& d : damages) {
    bytes_ = original;
    d.apply(at(record_at(damaged)));
    write_zone();
    use_catalogue(store, dir_.path);
    store.run->settings.scan_scope = kScopeZone;
    for (size_t i = 0; i < numbers.size(); ++i) {
      const WalkEnd skipped = walk_from(store, numbers[i], true);
      EXPECT_EQ(skipped.count, intact[i].count) << d.name << ", star " << numbers[i];
      EXPECT_FALSE(skipped.failed) << d.name << ", star " << numbers[i];
      EXPECT_EQ(skipped.printed.err, "") << d.name << ", star " << numbers[i];
    }
    const WalkEnd wanted = walk_from(store, damaged, true);
    EXPECT_TRUE(wanted.failed) << d.name;
    EXPECT_NE(wanted.printed.err.find("****Bad chunk"), std::string::npos) << d.name << ": " << wanted.printed.err;
  }
}

// Guards the skip against numbers that do not rise: a chunk whose numbers
// start inside the range again is left to the walk, which decodes it.
TEST_F(SkipDamagedTest, LeavesAChunkWhoseNumbersStartAtOrBelowTheRangeToTheWalk) {
  const int32_t first = zone_start[40] + 10;
  const int slot = stars_.back().ra / kChunkWidth;
  const int32_t chunk = chunk_position(bytes_, slot);
  for (int i = 0; i < 4; ++i) *at(chunk + kFirstNumberAt + i) = static_cast<uint8_t>(first >> (24 - 8 * i));
  write_zone();
  compare_walks(store, dir_.path, {first}, kScopeZone, true);
  use_catalogue(store, dir_.path);
  store.run->settings.scan_scope = kScopeZone;
  StarRecord rec{};
  ASSERT_EQ(seek_number(store, first), 0);
  ASSERT_EQ(next_record(store, &rec), 1);
  bool failed = false;
  skip_records_above(store, first, &failed);
  ASSERT_FALSE(failed);
  ASSERT_EQ(next_record(store, &rec), 1);
  EXPECT_EQ(rec.number, first) << "the damaged chunk's first record comes from the walk";
}

}  // namespace

}  // namespace vorn
