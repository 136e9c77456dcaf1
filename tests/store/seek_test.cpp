// Positioning by star number and by right ascension, and the bisections
// under them.
#include <gtest/gtest.h>

#include <fstream>

#include "core/settings.h"
#include "core/console.h"
#include "core/run_state.h"
#include "store_test_support.h"
#include "tools/mkcat/zone_writer.h"

namespace vorn {

namespace {

class SeekTest : public testing::Test, public TestEngine {
 protected:
  void SetUp() override { use_catalogue(store, fixture_dir()); }
  void TearDown() override { store_reset(store); }
};

StarRecord next_star(StoreState& store) {
  StarRecord rec{};
  EXPECT_EQ(next_record(store, &rec), 1);
  return rec;
}

int count_of(const std::string& text, const std::string& piece) {
  int n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

TEST(SearchInts, BisectsToTheLastEntryAtOrBelowTheKeySkippingEqualRuns) {
  const int32_t v[] = {10, 20, 20, 20, 30, 40};
  struct Case {
    int32_t key;
    int want;
  } cases[] = {{9, -1}, {10, 0}, {19, 0}, {20, 3}, {29, 3}, {30, 4}, {39, 4}, {40, 6}, {INT32_MAX, 6}};
  for (const Case& c : cases) EXPECT_EQ(search_ints(v, 6, c.key), c.want) << c.key;
  const int32_t one[] = {5};
  EXPECT_EQ(search_ints(one, 1, 4), -1);
  EXPECT_EQ(search_ints(one, 1, 5), 1);
}

TEST(SearchRecords, FindsTheFirstRecordWhoseKeyIsAtOrAboveTheKey) {
  // Five 3-byte records with 24-bit keys 5, 7, 7, 7, 9.
  const uint8_t run[] = {0, 0, 5, 0, 0, 7, 0, 0, 7, 0, 0, 7, 0, 0, 9};
  struct Case {
    uint32_t key;
    int32_t want;
  } cases[] = {{0, 0}, {5, 0}, {6, 3}, {7, 3}, {8, 12}, {9, 12}, {10, 15}};
  for (const Case& c : cases) EXPECT_EQ(search_records(run, 15, 3, read_be24, c.key), c.want) << c.key;
  EXPECT_EQ(search_records(run, 0, 3, read_be24, 0), 0) << "an empty run";
  const uint8_t wide[] = {0x80, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(search_records(wide, 8, 4, read_be32, 0x80000001u), 0) << "keys are unsigned";
  EXPECT_EQ(search_records(wide, 8, 4, read_be32, 0x80000002u), 4);
}

TEST_F(SeekTest, FindsTheZoneBoundaryStars) {
  struct Case {
    int32_t number;
    int zone;
    bool last_of_zone;
  } cases[] = {{1, 1, false}, {908, 1, true}, {909, 2, false}, {27425433, 169, true}};
  for (const Case& c : cases) {
    ASSERT_EQ(seek_number(store, c.number), 0) << c.number;
    StarRecord got = next_star(store);
    std::vector<StarRecord> zone = zone_stars(GenConfig{}, c.zone);
    const StarRecord& want = c.last_of_zone ? zone.back() : zone.front();
    EXPECT_TRUE(same_star(got, want));
  }
}

TEST_F(SeekTest, RefusesNumbersOutsideTheCatalogue) {
  struct Case {
    int32_t number;
    const char* message;
  } cases[] = {
      {0, "++++Bad VORN1 number 00000000, should be <27425434\n"},
      {-1, "++++Bad VORN1 number -0000001, should be <27425434\n"},
      {27425434, "++++Bad VORN1 number 27425434, should be <27425434\n"},
      {INT32_MIN, "++++Bad VORN1 number -2147483648, should be <27425434\n"},
  };
  for (const Case& c : cases) {
    int result = 0;
    Printed p = capture([&] { result = seek_number(store, c.number); });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(p.err, c.message);
  }
}

TEST_F(SeekTest, TheGuessAndOneStepFindTheCriticalStarsOfEveryChunk) {
  // The stars nearest the start and the end of each chunk are the ones a
  // guess can miss. Each is looked up from a closed zone, and the lookup may
  // read at most the guessed chunk and the one after it: the trace between
  // two marker lines holds at most two read_chunk lines.
  for (int zone : {5, 12, 13, 41}) {
    std::vector<StarRecord> stars = zone_stars(GenConfig{}, zone);
    std::vector<int32_t> numbers;
    for (int slot = 0; slot < kChunkSlots; ++slot) {
      std::vector<StarRecord> chunk = slot_stars(stars, slot);
      for (size_t q = 0; q < chunk.size() && q < static_cast<size_t>(2 * slot + 3); ++q) numbers.push_back(chunk[q].number);
      if (!chunk.empty()) numbers.push_back(chunk.back().number);
    }
    ASSERT_EQ(store_init(store), 0);  // its byte-order trace line is no part of this
    store.run->settings.run_flags = kRunVerbose;
    Printed p = capture([&] {
      for (int32_t n : numbers) {
        store_close(store);
        out_printf("#--- %d\n", n);
        ASSERT_EQ(seek_number(store, n), 0) << n;
        StarRecord rec{};
        ASSERT_EQ(next_record(store, &rec), 1);
        ASSERT_EQ(rec.number, n);
      }
    });
    store.run->settings.run_flags = 0;
    ASSERT_EQ(p.err, "");
    size_t at = 0;
    for (int32_t n : numbers) {
      size_t from = p.out.find("#--- " + std::to_string(n) + "\n", at);
      ASSERT_NE(from, std::string::npos) << n;
      size_t to = p.out.find("#--- ", from + 1);
      std::string trace = p.out.substr(from, to == std::string::npos ? std::string::npos : to - from);
      EXPECT_LE(count_of(trace, "#...read_chunk("), 2) << "star " << n << " of zone " << zone << ":\n" << trace;
      at = from + 1;
    }
  }
}

TEST_F(SeekTest, EveryStarOfThe17ByteFixtureZonesIsFound) {
  for (int zone : {5, 12, 13}) {
    std::vector<StarRecord> stars = zone_stars(GenConfig{}, zone);
    // A scattered order, so that most lookups leave the loaded chunk.
    size_t n = stars.size();
    for (size_t i = 0, at = 0; i < n; ++i, at = (at + 7919) % n) {
      ASSERT_EQ(seek_number(store, stars[at].number), 0) << stars[at].number;
      StarRecord got = next_star(store);
      ASSERT_TRUE(same_star(got, stars[at]));
    }
  }
}

TEST_F(SeekTest, AStarOfTheLoadedChunkCostsNoFileAccessAndNoTrace) {
  std::vector<StarRecord> chunk = slot_stars(zone_stars(GenConfig{}, 5), 20);
  ASSERT_GT(chunk.size(), 2u);
  ASSERT_EQ(seek_number(store, chunk[0].number), 0);
  store.run->settings.run_flags = kRunVerbose;
  int result = -1;
  Printed p = capture([&] { result = seek_number(store, chunk[2].number); });
  store.run->settings.run_flags = 0;
  EXPECT_EQ(result, 0);
  EXPECT_EQ(p.out, "");
  EXPECT_EQ(next_star(store).number, chunk[2].number);
}

TEST_F(SeekTest, An18ByteZoneIsServedByChunk0) {
  ASSERT_EQ(seek_number(store, 500), 0);
  EXPECT_EQ(store.chunk, 0);
  EXPECT_EQ(store.record_length, kRecordLength18);
  EXPECT_EQ(next_star(store).number, 500);
}

// Guards the mend: a valid star that the guess cannot reach (the first stars
// of a chunk behind empty slots in a 17-byte zone) is still found.
TEST_F(SeekTest, StarHiddenFromTheGuessBehindEmptySlotsIsStillFound) {
  TempDir dir;
  GenConfig cfg;
  cfg.empty_slots = {5, 6};
  cfg.auto_long = false;
  write_zones(cfg, {12}, dir.path);
  use_catalogue(store, dir.path);
  std::vector<StarRecord> stars = zone_stars(cfg, 12);
  ZoneLayout layout = layout_zone(stars, kRecordLength17);
  ASSERT_FALSE(lookup_finds_every_star(layout)) << "the fixture must defeat the guess";
  std::vector<StarRecord> chunk7 = slot_stars(stars, 7);
  for (size_t q = 0; q < 3; ++q) {
    store_close(store);
    int result = -1;
    Printed p = capture([&] { result = seek_number(store, chunk7[q].number); });
    ASSERT_EQ(result, 0) << p.err;
    EXPECT_EQ(p.err, "");
    EXPECT_TRUE(same_star(next_star(store), chunk7[q]));
  }
}

TEST_F(SeekTest, AStarMissingFromItsZoneFileIsReportedWithTheChunkRange) {
  // Zone 5 with its last record cut off: chunk 77 ends one record early.
  TempDir dir;
  write_zones(GenConfig{}, {5}, dir.path);
  std::string path = dir.path + "/z005.bin";
  std::string bytes = read_file(path);
  int32_t at = chunk_position(bytes, 77);
  int32_t length = load_be32s(reinterpret_cast<const uint8_t*>(bytes.data()) + at);
  length -= kRecordLength17;
  for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(at + i)] = static_cast<char>(length >> (24 - 8 * i));
  write_file(path, bytes);
  use_catalogue(store, dir.path);
  std::vector<StarRecord> chunk77 = slot_stars(zone_stars(GenConfig{}, 5), 77);
  int32_t last = zone_start[5] - 1;
  int result = 0;
  Printed p = capture([&] { result = seek_number(store, last); });
  EXPECT_EQ(result, -1);
  // The short chunk is reported once, as the zone's last chunk falling short
  // of the zone's last star, and then the star as missing from it.
  char want[400];
  snprintf(want, sizeof want,
           "****Bad chunk 77 of file %s: its last star is %d, but zone 5 ends at star %d\n"
           "****Bad VORN1 number %08d, should be in range [%d,%d]\n    (#VORN1-17#12-1234(80chunks)#1998#750: Z005 "
           "synthetic zone)\n",
           path.c_str(), last - 1, last, last, chunk77.front().number, last - 1);
  EXPECT_EQ(p.err, want);
}

// A positioning by number reads a chunk's header and side tables first and
// its star's records apart. Side tables that run on past that first read are
// read in a second step: with pm_table32 grown to 255 entries, the tables
// of an 18-byte zone end past byte 1000, and every star still decodes by
// number, escapes included, and so does a walk through the chunk.
TEST_F(SeekTest, FindsStarsBehindSideTablesLongerThanTheFirstRead) {
  TempDir dir;
  write_zones(GenConfig{}, {169}, dir.path);
  const std::string path = dir.path + "/z169.bin";
  std::string bytes = read_file(path);
  const int32_t chunk = chunk_position(bytes, 0);
  auto at = [&](int32_t pos) { return reinterpret_cast<uint8_t*>(&bytes[static_cast<size_t>(pos)]); };
  auto put = [&](int32_t pos, int32_t value, int size) {
    for (int i = 0; i < size; ++i) *at(pos + i) = static_cast<uint8_t>(value >> (8 * (size - 1 - i)));
  };
  const int pm32_count = *at(chunk + kPm32CountAt);
  const int32_t grown = (255 - pm32_count) * kPm32EntryBytes;
  ASSERT_GT(grown, 600);
  put(chunk + kChunkLengthAt, load_be32s(at(chunk + kChunkLengthAt)) + grown, 4);
  put(chunk + kRecordsOffsetAt, static_cast<int16_t>(load_be16u(at(chunk + kRecordsOffsetAt))) + grown, 2);
  *at(chunk + kPm32CountAt) = 255;
  for (int k = 1; k < kIndexEntries; ++k) put(kIndexAt + 4 * k, load_be32s(at(kIndexAt + 4 * k)) + grown, 4);
  bytes.insert(static_cast<size_t>(chunk + kChunkHeaderBytes + pm32_count * kPm32EntryBytes),
               static_cast<size_t>(grown), '\x7f');
  write_file(path, bytes);
  use_catalogue(store, dir.path);

  const std::vector<StarRecord> stars = zone_stars(GenConfig{}, 169);
  for (size_t i = stars.size(); i-- > 0;) {
    store_close(store);
    ASSERT_EQ(seek_number(store, stars[i].number), 0) << stars[i].number;
    ASSERT_TRUE(same_star(next_star(store), stars[i]));
  }
  ASSERT_EQ(seek_number(store, stars[0].number), 0);
  for (const StarRecord& want : stars) ASSERT_TRUE(same_star(next_star(store), want));
}

TEST_F(SeekTest, SeekRaPositionsOnTheFirstRecordAtOrAboveTheRa) {
  std::vector<StarRecord> stars = zone_stars(GenConfig{}, 5);
  const int slot = 30;
  std::vector<StarRecord> chunk = slot_stars(stars, slot);
  size_t tie = 0;
  while (tie + 2 < chunk.size() && !(chunk[tie].ra == chunk[tie + 2].ra)) ++tie;
  ASSERT_LT(tie + 2, chunk.size()) << "the generator puts three stars on one RA in every full chunk";
  ASSERT_TRUE(tie == 0 || chunk[tie - 1].ra < chunk[tie].ra);
  int32_t base = slot * kChunkWidth;
  struct Case {
    const char* what;
    int32_t ra;
    int32_t want;
  } cases[] = {
      {"the chunk's first record", chunk.front().ra, chunk.front().number},
      {"below the first record", base, chunk.front().number},
      {"the last record", chunk.back().ra, chunk.back().number},
      {"one above the last record", chunk.back().ra + 1, -1},
      {"three records on one RA", chunk[tie].ra, chunk[tie].number},
  };
  ASSERT_EQ(vorn_zopen(store, 5), 0);
  for (const Case& c : cases) {
    EXPECT_EQ(seek_ra(store, c.ra), c.want) << c.what;
    if (c.want > 0) {
      EXPECT_EQ(next_star(store).number, c.want) << c.what;
    }
  }
  ASSERT_EQ(vorn_zopen(store, 12), 0);
  EXPECT_EQ(seek_ra(store, kChunkWidth + 5), -1) << "slot 1 of zone 12 is empty";
}

TEST_F(SeekTest, SeekRaInAn18ByteZoneLooksEveryRaUpInChunk0) {
  std::vector<StarRecord> stars = zone_stars(GenConfig{}, 1);
  ASSERT_EQ(vorn_zopen(store, 1), 0);
  EXPECT_EQ(seek_ra(store, 0), stars.front().number);
  // The first star at or above a middle RA (several stars may share it).
  size_t mid = stars.size() / 2;
  while (mid > 0 && stars[mid - 1].ra == stars[mid].ra) --mid;
  EXPECT_EQ(seek_ra(store, stars[mid].ra), stars[mid].number);
  EXPECT_EQ(seek_ra(store, stars.back().ra), stars.back().number);
  EXPECT_EQ(seek_ra(store, kLastRa), stars.back().ra == kLastRa ? stars.back().number : -1);
  EXPECT_EQ(store.chunk, 0);
}

TEST_F(SeekTest, SeekZoneRaOpensTheZoneOfTheSpd) {
  struct Case {
    int32_t spd;
    int zone;   // 0: outside the catalogue, nothing opened
  } cases[] = {{0, 1}, {1799999, 1}, {1800000, 2}, {169 * kZoneHeight - 1, 169}, {169 * kZoneHeight, 0}};
  for (const Case& c : cases) {
    store_close(store);
    int32_t got = seek_zone_ra(store, 0, c.spd);
    if (c.zone == 0) {
      EXPECT_EQ(got, 0) << c.spd;
      EXPECT_EQ(store.zone, -1) << c.spd;
    } else {
      EXPECT_EQ(got, zone_stars(GenConfig{}, c.zone).front().number) << c.spd;
      EXPECT_EQ(store.zone, c.zone) << c.spd;
    }
  }
  Printed p = capture([&] { EXPECT_EQ(seek_zone_ra(store, 0, 3 * kZoneHeight), -1); });
  EXPECT_NE(p.err.find("z004.bin: No such file or directory"), std::string::npos) << p.err;
}

}  // namespace

}  // namespace vorn
