// Loading chunks: empty slots, the 18-byte zone, the buffer, and chunks whose
// bytes disagree with their index or header.
#include <gtest/gtest.h>

#include <unistd.h>

#include "core/run_state.h"
#include "core/settings.h"
#include "store_test_support.h"
#include "tools/mkcat/zone_writer.h"

namespace vorn {

namespace {

class ChunkLoadTest : public testing::Test, public TestEngine {
 protected:
  void SetUp() override {
    // The store points at the temporary directory, which then gets copies of fixture zones 1, 5
    // and 12. Tests may damage these copies without touching the fixtures.
    use_catalogue(store, dir_.path);
    for (int zone : {1, 5, 12}) {
      char name[16];
      snprintf(name, sizeof name, "/z%03d.bin", zone);
      write_file(dir_.path + name, read_file(fixture_dir() + name));
    }
    // The undamaged bytes of zone 5; each damage case starts from a fresh copy of these.
    zone5_ = read_file(path5());
  }
  // Resets the store between tests so no chunk or buffer carries over.
  void TearDown() override { store_reset(store); }

  std::string path5() const { return dir_.path + "/z005.bin"; }
  // Writable pointer into the byte string at pos; pos must lie inside it.
  uint8_t* at(std::string& bytes, int32_t pos) { return reinterpret_cast<uint8_t*>(&bytes[static_cast<size_t>(pos)]); }
  void put32(std::string& bytes, int32_t pos, int32_t v) {
    // Writes v big-endian, high byte first, the order the header and index are read in.
    for (int i = 0; i < 4; ++i) *at(bytes, pos + i) = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (24 - 8 * i));
  }

  // read_chunk on zone 5 as `bytes` hold it: the result and the messages.
  Printed load5(const std::string& bytes, int slot, int* result) {
    // The file is rewritten and the zone reopened so the store reads the damaged bytes, not a
    // chunk it holds from before.
    write_file(path5(), bytes);
    store_close(store);
    EXPECT_EQ(vorn_zopen(store, 5), 0);
    // Only the read_chunk call is captured, so messages from reopening the zone stay out of the
    // result.
    return capture([&] { *result = read_chunk(store, slot); });
  }

  TempDir dir_;
  std::string zone5_;
};

TEST_F(ChunkLoadTest, DerivesTheChunkStateFromTheChunkHeader) {
  // The expected records are generated with the same default configuration as the fixture, so the
  // header can be checked star by star.
  std::vector<StarRecord> chunk = slot_stars(zone_stars(GenConfig{}, 5), 3);
  ASSERT_EQ(vorn_zopen(store, 5), 0);
  ASSERT_EQ(read_chunk(store, 3), 0);
  EXPECT_EQ(store.chunk, 3);
  EXPECT_EQ(store.first_number, chunk.front().number);
  EXPECT_EQ(store.last_number, chunk.back().number);
  // Three chunks of 3000, 3000 and 10 records.
  EXPECT_EQ(store.records_length, static_cast<int32_t>(chunk.size()) * kRecordLength17);
  // Chunk 3 covers RA [3·kChunkWidth, 4·kChunkWidth − 1], and zone 5 starts at SPD 4·kZoneHeight.
  EXPECT_EQ(store.ra_base, 3 * kChunkWidth);
  EXPECT_EQ(store.ra_upper, 4 * kChunkWidth - 1);
  EXPECT_EQ(store.spd_base, 4 * kZoneHeight);
  EXPECT_EQ(store.cursor, 0);
}

TEST_F(ChunkLoadTest, EmptyOrOutOfRangeSlotsFailSilently) {
  ASSERT_EQ(store_init(store), 0);
  // Slots 0 to 2 of zone 12 are empty, and 78, 79 and -1 lie outside the slots (the last chunk is
  // 77).
  ASSERT_EQ(vorn_zopen(store, 12), 0);   // slots 0..2 empty
  store.run->settings.run_flags = kRunVerbose;
  for (int slot : {0, 2, 78, 79, -1}) {
    int result = 0;
    Printed p = capture([&] { result = read_chunk(store, slot); });
    EXPECT_EQ(result, -1) << slot;
    // In verbose mode only the trace line is printed; a missing chunk is not an error, so stderr
    // stays empty.
    EXPECT_EQ(p.out, "#...read_chunk(" + std::to_string(slot) + ") in zone: 12\n");
    EXPECT_EQ(p.err, "") << slot;
  }
  // Restores quiet mode before the next step.
  store.run->settings.run_flags = 0;
  store_close(store);
  // With no zone open every slot fails.
  EXPECT_EQ(read_chunk(store, 3), -1) << "no zone open";
}

TEST_F(ChunkLoadTest, TheLoadedChunkIsNotReadAgainAndKeepsItsCursor) {
  ASSERT_EQ(vorn_zopen(store, 5), 0);
  ASSERT_EQ(read_chunk(store, 4), 0);
  store.cursor = 2 * kRecordLength17;
  // Emptying the file behind the open descriptor makes any further read fail.
  ASSERT_EQ(truncate(path5().c_str(), kHeaderBytes), 0);
  // Succeeds without I/O because slot 4 is already loaded, and the cursor is kept rather than
  // reset to 0.
  EXPECT_EQ(read_chunk(store, 4), 0);
  EXPECT_EQ(store.cursor, 2 * kRecordLength17);
  Printed p = capture([&] { EXPECT_EQ(read_chunk(store, 5), -1); });
  // A different slot must read, and fails with 0 bytes got.
  EXPECT_NE(p.err.find("****Got 0/"), std::string::npos) << p.err;
}

TEST_F(ChunkLoadTest, AnyChunkOfAn18ByteZoneIsServedByChunk0) {
  ASSERT_EQ(vorn_zopen(store, 1), 0);
  // Zone 1 keeps all its records in chunk 0, so slot 5 loads chunk 0.
  ASSERT_EQ(read_chunk(store, 5), 0);
  EXPECT_EQ(store.chunk, 0);
  // After truncation any further read would fail, so the successes below show chunk 0 is answered
  // from memory.
  ASSERT_EQ(truncate((dir_.path + "/z001.bin").c_str(), kHeaderBytes), 0);
  EXPECT_EQ(read_chunk(store, 0), 0);
  EXPECT_EQ(read_chunk(store, 9), 0);
  EXPECT_EQ(store.chunk, 0);
}

TEST_F(ChunkLoadTest, AnotherZoneIsReadAfreshForTheSameSlot) {
  ASSERT_EQ(vorn_zopen(store, 5), 0);
  ASSERT_EQ(read_chunk(store, 3), 0);
  // Slot 3 matches the loaded chunk, but the zone changed, so it must be read from zone 12.
  ASSERT_EQ(vorn_zopen(store, 12), 0);
  ASSERT_EQ(read_chunk(store, 3), 0);
  EXPECT_EQ(store.first_number, slot_stars(zone_stars(GenConfig{}, 12), 3).front().number);
}

TEST_F(ChunkLoadTest, TheBufferGrowsIn64KiBStepsAndNeverShrinks) {
  // Three chunks of 3000, 3000 and 10 plain records; filler sets the first
  // two extents to 65535 and 65536 bytes.
  std::vector<StarRecord> stars;
  const int counts[] = {3000, 3000, 10};
  for (int slot = 0; slot < 3; ++slot) {
    for (int i = 0; i < counts[slot]; ++i) {
      StarRecord s{};
      // Numbers run on from the zone's first star, and each chunk's RA starts at its slot base.
      s.number = zone_start[4] + static_cast<int32_t>(stars.size());
      s.ra = slot * kChunkWidth + i;
      s.spd = 4 * kZoneHeight;
      s.epoch = 1999000;
      s.mag = 1200;
      s.nobs = 4;
      s.ncat = 3;
      stars.push_back(s);
    }
  }
  ZoneLayout layout = layout_zone(stars, kRecordLength17);
  const int32_t extents[] = {65535, 65536};
  for (int i = 0; i < 2; ++i) {
    ChunkPlan& c = layout.chunks[static_cast<size_t>(i)];
    c.filler_after = 0;
    c.overhang = false;
    // Pads the space before each chunk so its extent is exactly 65535 or 65536 bytes: extent minus
    // header minus count·kRecordLength17.
    c.filler_before = extents[i] - kChunkHeaderBytes - static_cast<int32_t>(c.count) * kRecordLength17;
  }
  place_chunks(layout);
  std::vector<uint8_t> bytes = encode_zone(5, stars, layout);
  write_file(path5(), std::string(bytes.begin(), bytes.end()));

  struct Step {
    bool fresh;        // a store with no buffer yet
    int slot;
    size_t capacity;
  } steps[] = {{true, 0, 65536}, {true, 1, 131072}, {false, 0, 131072}, {false, 2, 131072}};
  const uint8_t* grown = nullptr;
  for (const Step& step : steps) {
    if (step.fresh) {
      use_catalogue(store, dir_.path);
      ASSERT_EQ(vorn_zopen(store, 5), 0);
    }
    ASSERT_EQ(read_chunk(store, step.slot), 0);
    EXPECT_EQ(store.buffer_capacity, step.capacity) << "slot " << step.slot;
    if (!step.fresh) {
      // The buffer pointer must not change when a chunk fits, so no reallocation happens.
      EXPECT_EQ(store.buffer, grown) << "a smaller chunk reuses the buffer";
    }
    grown = store.buffer;
  }
  // Slot 2's 10 records give first and last numbers 10 apart, counting both ends.
  EXPECT_EQ(store.last_number - store.first_number + 1, 10);
}

TEST_F(ChunkLoadTest, ChunksThatDisagreeWithTheirBytesAreRefusedWithAMessage) {
  const int slot = 3;
  const int32_t start = chunk_position(zone5_, slot);
  const int32_t extent = chunk_position(zone5_, slot + 1) - start;
  // Read as signed 16 bits, so a high byte of 0xFF makes the offset negative.
  const int32_t records_offset = static_cast<int16_t>(load_be16u(at(zone5_, start + kRecordsOffsetAt)));
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
    // Each message is matched as a substring after the common prefix checked below.
    std::string message;   // the part that follows "****Bad chunk 3 of file <path>: "
  } cases[] = {
      {"chunk_length beyond the extent", [&](std::string& b) { put32(b, start, extent + 1); },
       "chunk_length " + std::to_string(extent + 1) + " beyond the chunk's extent of " + std::to_string(extent) + " bytes"},
      {"records_offset inside the header",
       [&](std::string& b) { *at(b, start + kRecordsOffsetAt) = 0; *at(b, start + kRecordsOffsetAt + 1) = 20; },
       "records_offset 20 inside the header and side tables"},
      {"records_offset negative", [&](std::string& b) { *at(b, start + kRecordsOffsetAt) = 0xFF; },
       "inside the header and side tables"},
      {"records_offset beyond chunk_length", [&](std::string& b) { put32(b, start, records_offset - 1); },
       "records_offset " + std::to_string(records_offset) + " beyond chunk_length " + std::to_string(records_offset - 1)},
      {"a table count running past the records", [&](std::string& b) { *at(b, start + kPm16CountAt) = 255; },
       "inside the header and side tables"},
      {"a chunk number past the last chunk", [&](std::string& b) { *at(b, start + kChunkNumberAt) = 200; },
       "chunk_number 200 beyond the last chunk, 77"},
      {"a chunk number of another slot", [&](std::string& b) { *at(b, start + kChunkNumberAt) = 4; },
       "chunk_number 4, should be 3"},
      {"star numbers past the 32-bit range", [&](std::string& b) { put32(b, start + kFirstNumberAt, INT32_MAX); },
       "star numbers from 2147483647 run out of the 32-bit range"},
      {"an extent too short for the chunk header", [&](std::string& b) { put32(b, kIndexAt + 4 * (slot + 1), start + 10); },
       "10 bytes, too few for its 32-byte header"},
  };
  // Each case damages a fresh copy, so only one thing is wrong at a time.
  for (const Case& c : cases) {
    std::string bytes = zone5_;
    c.damage(bytes);
    int result = 0;
    Printed p = load5(bytes, slot, &result);
    EXPECT_EQ(result, -1) << c.what;
    EXPECT_EQ(p.err.rfind("****Bad chunk 3 of file " + path5() + ": ", 0), 0u) << c.what << "\n" << p.err;
    EXPECT_NE(p.err.find(c.message), std::string::npos) << c.what << "\n" << p.err;
    // A refused chunk leaves no chunk loaded and no records, so a later read cannot walk stale
    // bytes.
    EXPECT_EQ(store.chunk, -1) << c.what;
    EXPECT_EQ(store.records_length, 0) << c.what;
  }
}

// An escape code is checked when its record is decoded: the chunk loads, the
// records before it are read, and the walk stops on it with a message.
TEST_F(ChunkLoadTest, AnEscapeCodePastItsTableStopsTheWalkWithAMessage) {
  const int slot = 3;
  // The first record starts records_offset bytes into the chunk.
  const int32_t start = chunk_position(zone5_, slot);
  const int32_t records_offset = static_cast<int16_t>(load_be16u(at(zone5_, start + kRecordsOffsetAt)));
  const int32_t first_record = start + records_offset;
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
    int record;
    std::string message;
  } cases[] = {
      {"a magnitude escape past its table",
       [&](std::string& b) { *at(b, first_record + 9) = 0xFF; *at(b, first_record + 10) |= 0xC0; },
       0, "record 0 has mag_code 1023, beyond its table"},
      {"a pm_table32 escape past its table",
       [&](std::string& b) {
         // pm_ra_code := 4096 + 2048 + 200: bits 92..104.
         uint8_t* r = at(b, first_record);
         r[11] = static_cast<uint8_t>((r[11] & 0xF0) | 0x0C);
         r[12] = 200 >> 1;
         r[13] = static_cast<uint8_t>((r[13] & 0x7F) | ((200 & 1) << 7));
       },
       0, "record 0 has pm_ra_code 6344, beyond its table"},
      {"a pm_table16 escape past its table",
       [&](std::string& b) {
         // pm_dec_code := 4096 + 100: bits 114..126.
         uint8_t* r = at(b, first_record + kRecordLength17);
         r[14] = static_cast<uint8_t>((r[14] & 0xC0) | 0x20);
         r[15] = static_cast<uint8_t>((r[15] & 1) | (100 << 1));
       },
       1, "record 1 has pm_dec_code 4196, beyond its table"},
  };
  // The undamaged records of slot 3, compared with those read before the damaged one.
  std::vector<StarRecord> chunk = slot_stars(zone_stars(GenConfig{}, 5), slot);
  for (const Case& c : cases) {
    std::string bytes = zone5_;
    c.damage(bytes);
    int result = 0;
    Printed p = load5(bytes, slot, &result);
    // Codes are not checked at load, so the damaged chunk still loads.
    ASSERT_EQ(result, 0) << c.what;
    // Chunk scope lets next_record walk the loaded chunk directly.
    set_scan_scope(store, kScopeChunk);
    StarRecord rec{};
    for (int i = 0; i < c.record; ++i) {
      ASSERT_EQ(next_record(store, &rec), 1) << c.what;
      EXPECT_TRUE(same_star(rec, chunk[static_cast<size_t>(i)]));
    }
    // A second call repeats the same message rather than passing over the bad record.
    for (int again = 0; again < 2; ++again) {
      p = capture([&] { result = next_record(store, &rec); });
      EXPECT_EQ(result, -1) << c.what;
      EXPECT_EQ(p.err.rfind("****Bad chunk 3 of file " + path5() + ": " + c.message, 0), 0u) << c.what << "\n" << p.err;
    }
  }
}

TEST_F(ChunkLoadTest, AChunkCutShortByTheEndOfTheFileIsReported) {
  const int32_t start = chunk_position(zone5_, 3);
  const int32_t extent = chunk_position(zone5_, 4) - start;
  int result = 0;
  // The file ends 100 bytes into chunk 3, so the read gets 100 of the extent's bytes.
  Printed p = load5(zone5_.substr(0, static_cast<size_t>(start + 100)), 3, &result);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(p.err, "****Got 100/" + std::to_string(extent) + " bytes, file: " + path5() + "\n");
  // The short read leaves no chunk loaded.
  EXPECT_EQ(store.chunk, -1);
}

// Guards the mend: an index entry may claim any extent; the chunk is refused
// against the file's size before a buffer of that size is allocated.
TEST_F(ChunkLoadTest, ChunkClaimingGigabytesIsRefusedWithoutAllocating) {
  std::string bytes = zone5_;
  // Index entry 4 ends slot 3, so slot 3 now claims INT32_MAX − start bytes.
  put32(bytes, kIndexAt + 4 * 4, INT32_MAX);
  ASSERT_EQ(vorn_zopen(store, 5), 0);
  // Loading chunk 0 first gives a buffer whose capacity can be compared afterwards.
  ASSERT_EQ(read_chunk(store, 0), 0);
  size_t capacity = store.buffer_capacity;
  const int32_t start = chunk_position(zone5_, 3);
  int result = 0;
  Printed p = load5(bytes, 3, &result);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(p.err, "****Got " + std::to_string(zone5_.size() - static_cast<size_t>(start)) + "/" +
                       std::to_string(INT32_MAX - start) + " bytes, file: " + path5() + "\n");
  // The refusal comes from the file's size, so the buffer is not grown toward the claimed extent.
  EXPECT_EQ(store.buffer_capacity, capacity);
}

// Guards the mend: a decreasing index entry is damage, not an empty slot; a
// silent failure would let the walk end there as if the zone were smaller.
TEST_F(ChunkLoadTest, ADecreasingIndexEntryIsNotPassedOverInSilence) {
  std::string bytes = zone5_;
  const int32_t start = chunk_position(zone5_, 3);
  // Slot 3 would now end one byte before it starts.
  put32(bytes, kIndexAt + 4 * 4, start - 1);
  int result = 0;
  Printed p = load5(bytes, 3, &result);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(p.err, "****Bad chunk 3 of file " + path5() + ": its index entry " + std::to_string(start) +
                       " lies above the next one, " + std::to_string(start - 1) + "\n");
}

// Guards the mend: a chunk whose records part is shorter than one record has
// no record to decode; the walk passes on to the next chunk instead of
// decoding the bytes after it.
TEST_F(ChunkLoadTest, ChunkWithoutWholeRecordIsPassedOver) {
  std::vector<StarRecord> stars = zone_stars(GenConfig{}, 5);
  std::string bytes = zone5_;
  const int32_t start = chunk_position(zone5_, 3);
  const int32_t records_offset = static_cast<int16_t>(load_be16u(at(zone5_, start + kRecordsOffsetAt)));
  // chunk_length stops one byte short of a whole record, so chunk 3 holds no record.
  put32(bytes, start, records_offset + kRecordLength17 - 1);
  write_file(path5(), bytes);
  set_scan_scope(store, kScopeZone);
  // Starts at the last star of chunk 2, so the second next_record has to cross chunk 3.
  ASSERT_EQ(seek_number(store, slot_stars(stars, 2).back().number), 0);
  StarRecord rec{};
  ASSERT_EQ(next_record(store, &rec), 1);
  ASSERT_EQ(next_record(store, &rec), 1);
  EXPECT_EQ(rec.number, slot_stars(stars, 4).front().number - 0) << "chunk 3 holds no record now";
  // The walk has moved on to chunk 4 and decodes nothing from the bytes after chunk 3's header.
  EXPECT_EQ(store.chunk, 4);
}

}  // namespace

}  // namespace vorn
