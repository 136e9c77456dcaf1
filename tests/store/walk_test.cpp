// The record-by-record walk: decoded values, scan scopes, empty slots.
#include <gtest/gtest.h>

#include "core/run_state.h"
#include "core/settings.h"
#include "store_test_support.h"

namespace vorn {

namespace {

// Each test runs on its own TestEngine, whose store reads the fixture catalogue; TearDown resets
// the store so that no open zone, chunk or scope carries into the next test's checks.
class WalkTest : public testing::Test, public TestEngine {
 protected:
  void SetUp() override { use_catalogue(store, fixture_dir()); }
  void TearDown() override { store_reset(store); }
};

// Walks with the scope in force until next_record stops; the records read
// and the final result.
std::vector<StarRecord> walk(StoreState& store, int* last_result, size_t limit = 1000000) {
  std::vector<StarRecord> got;
  StarRecord rec{};
  // next_record is called before the size check, so when `limit` is reached one more record has
  // been read but not kept, and last_result is then 1. Otherwise the loop ends at the first result
  // other than 1: 0 when the scope is used up, -1 when the next zone cannot be opened.
  int r;
  while ((r = next_record(store, &rec)) == 1 && got.size() < limit) got.push_back(rec);
  *last_result = r;
  return got;
}

TEST_F(WalkTest, EveryFieldOfEveryStarOfTheFixtureZonesDecodesAsGenerated) {
  // Zone scope ends the walk at the last record of the zone that vorn_zopen opened.
  set_scan_scope(store, kScopeZone);
  for (int zone : kFixtureZones) {
    std::vector<StarRecord> want = zone_stars(GenConfig{}, zone);
    ASSERT_EQ(vorn_zopen(store, zone), 0);
    StarRecord rec{};
    // x and y are given values that decoding would never produce, so a decoder that wrote the
    // projections would be caught after the loop.
    rec.x = 12345;
    rec.y = -6789;
    for (const StarRecord& w : want) {
      ASSERT_EQ(next_record(store, &rec), 1) << "zone " << zone << " ended before star " << w.number;
      ASSERT_TRUE(same_star(rec, w));
    }
    EXPECT_EQ(rec.x, 12345) << "decoding must leave the projections alone";
    EXPECT_EQ(rec.y, -6789);
    // The walk returns 1 exactly once for each generated star, and then 0.
    EXPECT_EQ(next_record(store, &rec), 0) << "zone " << zone;
    EXPECT_EQ(next_record(store, &rec), 0) << "an exhausted scope stays exhausted";
    EXPECT_EQ(store.zone, zone) << "scope 1 must not open the next zone";
  }
}

TEST_F(WalkTest, WholeCatalogueScopeRunsAcrossZonesAndEndsAfterZone169) {
  // The scope was never set, so the default whole-catalogue scope applies; zone_start is indexed
  // by zone minus one.
  ASSERT_EQ(seek_number(store, zone_start[167]), 0);  // the first star of zone 168
  int result;
  std::vector<StarRecord> got = walk(store, &result);
  EXPECT_EQ(result, 0);
  // The walk covers every star from zone_start[167] to kCatalogueStars inclusive, so it yields
  // kCatalogueStars + 1 - zone_start[167] records, with numbers running on without a gap from zone
  // 168 into zone 169.
  ASSERT_EQ(got.size(), static_cast<size_t>(kCatalogueStars + 1 - zone_start[167]));
  for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i].number, zone_start[167] + static_cast<int32_t>(i));
  EXPECT_EQ(got.back().number, kCatalogueStars);
  EXPECT_EQ(got.back().zone, 169);
}

TEST_F(WalkTest, WholeCatalogueScopeFromA17ByteZoneIntoTheNext) {
  // Zone 12 ends with full slots, zone 13 too; zone 14 is not in the fixture.
  ASSERT_EQ(seek_number(store, zone_start[12] - 3), 0);
  int result;
  // The assertions inside the lambda return only from the lambda; the captured standard error is
  // checked afterwards for the failed open's message.
  Printed p = capture([&] {
    std::vector<StarRecord> got = walk(store, &result);
    ASSERT_EQ(got.size(), 3u + static_cast<size_t>(zone_start[13] - zone_start[12]));
    for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i].number, zone_start[12] - 3 + static_cast<int32_t>(i));
  });
  EXPECT_EQ(result, -1) << "zone 14 cannot be opened";
  EXPECT_NE(p.err.find("z014.bin: No such file or directory"), std::string::npos) << p.err;
}

TEST_F(WalkTest, ChunkScopeStopsAtTheEndOfTheLoadedChunk) {
  // The stars of zone 5 that lie in slot 10. Starting at the second of them, the chunk scope
  // should yield the rest, chunk.size() - 1 records, and leave chunk 10 loaded without moving on
  // to chunk 11.
  std::vector<StarRecord> chunk = slot_stars(zone_stars(GenConfig{}, 5), 10);
  ASSERT_GT(chunk.size(), 3u);
  ASSERT_EQ(seek_number(store, chunk[1].number), 0);
  set_scan_scope(store, kScopeChunk);
  int result;
  std::vector<StarRecord> got = walk(store, &result);
  EXPECT_EQ(result, 0);
  ASSERT_EQ(got.size(), chunk.size() - 1);
  EXPECT_EQ(got.back().number, chunk.back().number);
  StarRecord rec{};
  EXPECT_EQ(next_record(store, &rec), 0);
  EXPECT_EQ(store.chunk, 10);
}

TEST_F(WalkTest, SetScanScopeReturnsThePreviousScope) {
  // The value returned before any set_scan_scope call shows that the default scope is the whole
  // catalogue.
  EXPECT_EQ(set_scan_scope(store, kScopeChunk), kScopeCatalogue);
  EXPECT_EQ(set_scan_scope(store, kScopeZone), kScopeChunk);
  EXPECT_EQ(store.run->settings.scan_scope, kScopeZone);
}

// With no zone open, even the narrowest scope begins at star 1 of zone 1.
TEST_F(WalkTest, WithNoZoneOpenTheWalkStartsAtStarOneWhateverTheScope) {
  set_scan_scope(store, kScopeChunk);
  StarRecord rec{};
  ASSERT_EQ(next_record(store, &rec), 1);
  EXPECT_EQ(rec.number, 1);
  EXPECT_EQ(rec.zone, 1);
}

// The read_chunk trace lines a walk of one zone prints.
std::string chunk_trace_of_zone(StoreState& store, int zone) {
  // Verbose run flags make read_chunk print a "#...read_chunk(N)" line for each chunk it loads.
  // The flags are cleared afterwards so that later walks print nothing.
  set_scan_scope(store, kScopeZone);
  EXPECT_EQ(vorn_zopen(store, zone), 0);
  store.run->settings.run_flags = kRunVerbose;
  Printed p = capture([&] {
    int result;
    walk(store, &result);
    EXPECT_EQ(result, 0);
  });
  store.run->settings.run_flags = 0;
  std::string chunks;
  for (size_t at = p.out.find("#...read_chunk("); at != std::string::npos; at = p.out.find("#...read_chunk(", at + 1)) {
    // 15 is the length of "#...read_chunk(", so the substring is the text up to the closing
    // parenthesis. Each number is followed by a space, so a zone read in chunks 3, 4 and 5 gives
    // "3 4 5 ".
    chunks += p.out.substr(at + 15, p.out.find(')', at) - at - 15) + " ";
  }
  return chunks;
}

TEST_F(WalkTest, EmptySlotsArePassedOverWithoutReadingThem) {
  struct Case {
    int zone;
    const char* first_chunks;   // the start of the trace
    const char* absent;         // a slot that must never be read
  } cases[] = {
      {12, "3 4 5 ", " 0 "},    // leading slots 0..2 empty
      {13, "0 1 2 ", " 75 "},   // trailing slots 75..77 empty
      {1, "0 ", " 1 "},         // an 18-byte zone: one chunk
  };
  for (const Case& c : cases) {
    // The leading space puts a space on both sides of every number in the trace. " 1 " then
    // matches only chunk 1, not 10 or 21, and rfind(..., 0) == 0 checks that the trace begins with
    // first_chunks.
    std::string trace(" ");
    trace += chunk_trace_of_zone(store, c.zone);
    EXPECT_EQ(trace.rfind(std::string(" ") + c.first_chunks, 0), 0u) << "zone " << c.zone << ":" << trace;
    EXPECT_EQ(trace.find(c.absent), std::string::npos) << "zone " << c.zone << ":" << trace;
  }
}

TEST_F(WalkTest, A17ByteZoneWithEmptySlots5And6GoesFromChunk4ToChunk7) {
  TempDir dir;
  GenConfig cfg;
  cfg.empty_slots = {5, 6};
  // Without auto_long the generator keeps zone 5 at 17-byte records even though the gap hides
  // stars.
  cfg.auto_long = false;  // keep 17-byte records although the gap hides stars from the guess
  write_zones(cfg, {5}, dir.path);
  use_catalogue(store, dir.path);
  std::string trace = chunk_trace_of_zone(store, 5);
  // Chunk 4 followed directly by chunk 7 means that empty slots 5 and 6 were skipped without being
  // read.
  EXPECT_NE(trace.find(" 4 7 "), std::string::npos) << trace;
  EXPECT_EQ(trace.find(" 5 "), std::string::npos) << trace;

  // And the records are still every star of the zone, in order.
  set_scan_scope(store, kScopeZone);
  // Reopening the zone that is already open reads nothing and would leave the walk at the end of
  // the zone, so it is closed first to start again from its first record.
  store_close(store);
  ASSERT_EQ(vorn_zopen(store, 5), 0);
  int result;
  std::vector<StarRecord> got = walk(store, &result);
  std::vector<StarRecord> want = zone_stars(cfg, 5);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) ASSERT_TRUE(same_star(got[i], want[i]));
}

TEST_F(WalkTest, An18ByteZoneSpansTheWholeCircleInOneChunk) {
  set_scan_scope(store, kScopeZone);
  ASSERT_EQ(vorn_zopen(store, 1), 0);
  int result;
  std::vector<StarRecord> got = walk(store, &result);
  ASSERT_FALSE(got.empty());
  // A first star below one chunk width of RA and a last one past 77 chunk widths mean that a
  // single chunk, 0, held the whole circle of RA, and its upper RA bound is the last RA of all.
  EXPECT_LT(got.front().ra, kChunkWidth);
  EXPECT_GT(got.back().ra, 77 * kChunkWidth);
  EXPECT_EQ(store.chunk, 0);
  EXPECT_EQ(store.ra_upper, kLastRa);
}

}  // namespace

}  // namespace vorn
