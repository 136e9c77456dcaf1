// The walk of an RA slice that passes the records outside an SPD band
// undecoded: it must read, count and offer what next_record's walk reads,
// counts and offers, and fail where it fails.
#include <gtest/gtest.h>

#include "core/run_state.h"
#include "core/settings.h"
#include "store_test_support.h"
#include "tools/mkcat/rng.h"

namespace vorn {

namespace {

struct SliceWalk {
  int32_t read = 0;
  std::vector<int32_t> offered;  // star numbers
  int end = 0;                   // the walk's last result: 0 or -1
  Printed printed;
};

// The slice [ra_lo, ra_hi] of zone `zone`, its records offered when their SPD
// lies in the band: record by record with next_record, or with
// next_record_in_band.
SliceWalk walk_slice(StoreState& store, int zone, int32_t ra_lo, int32_t ra_hi, int32_t spd_lo, int32_t spd_hi, bool banded) {
  SliceWalk w;
  w.printed = capture([&] {
    store.run->settings.scan_scope = kScopeChunk;
    store_read_ahead_to(store, ra_hi);
    if (seek_zone_ra(store, ra_lo, (zone - 1) * kZoneHeight) <= 0) return;
    StarRecord rec{};
    for (;;) {
      if (banded) {
        int32_t read = 0;
        w.end = next_record_in_band(store, &rec, ra_hi, spd_lo, spd_hi, &read);
        w.read += read;
        if (w.end < 1) break;
      } else {
        w.end = next_record(store, &rec);
        if (w.end < 1) break;
        ++w.read;
        if (rec.ra > ra_hi) {
          w.end = 0;
          break;
        }
        if (rec.spd < spd_lo || rec.spd > spd_hi) continue;
      }
      w.offered.push_back(rec.number);
    }
  });
  return w;
}

class BandWalkTest : public testing::Test, public TestEngine {
 protected:
  void TearDown() override {
    store.run->settings.scan_scope = kScopeCatalogue;
    store_reset(store);
  }

  // Random slices and bands of `zone` in `dir`, walked both ways.
  void compare(const std::string& dir, int zone, int slices) {
    Rng rng(static_cast<uint64_t>(zone));
    for (int i = 0; i < slices; ++i) {
      const int32_t ra_lo = static_cast<int32_t>(rng.below(kRaLimit));
      const int32_t ra_hi = std::min<int32_t>(ra_lo | (kChunkWidth - 1), ra_lo + static_cast<int32_t>(rng.below(3000000)));
      const int32_t base = (zone - 1) * kZoneHeight;
      const int32_t spd_lo = base + static_cast<int32_t>(rng.below(kZoneHeight)) - kZoneHeight / 4;
      const int32_t spd_hi = spd_lo + static_cast<int32_t>(rng.below(kZoneHeight));
      SliceWalk want[1], got[1];
      for (bool banded : {false, true}) {
        use_catalogue(store, dir);
        (banded ? got : want)[0] = walk_slice(store, zone, ra_lo, ra_hi, spd_lo, spd_hi, banded);
      }
      const std::string what = "zone " + std::to_string(zone) + " slice " + std::to_string(ra_lo) + ".." +
                               std::to_string(ra_hi) + " band " + std::to_string(spd_lo) + ".." + std::to_string(spd_hi);
      EXPECT_EQ(got[0].read, want[0].read) << what;
      EXPECT_EQ(got[0].offered, want[0].offered) << what;
      EXPECT_EQ(got[0].end, want[0].end) << what;
      EXPECT_EQ(got[0].printed.err, want[0].printed.err) << what;
    }
  }
};

TEST_F(BandWalkTest, ReadsCountsAndOffersWhatTheRecordByRecordWalkDoes) {
  for (int zone : {1, 5, 41}) compare(fixture_dir(), zone, 150);
}

// Guards the records passed undecoded: one whose escape code indexes no table
// entry must still stop the walk with its message, inside the band or not.
TEST_F(BandWalkTest, StopsOnARecordWhoseEscapeCodeIndexesNoEntry) {
  TempDir dir;
  std::string bytes = read_file(fixture_dir() + "/z041.bin");
  // Every fifth record of every chunk gets magnitude code 1023 (mag_table
  // entry 73, beyond any chunk's table).
  for (int slot = 0; slot < kChunkSlots; ++slot) {
    const int32_t chunk = chunk_position(bytes, slot);
    if (chunk == chunk_position(bytes, slot + 1)) continue;
    const auto* head = reinterpret_cast<const uint8_t*>(bytes.data()) + chunk;
    const int32_t from = chunk + static_cast<int16_t>(load_be16u(head + kRecordsOffsetAt));
    const int32_t to = chunk + load_be32s(head + kChunkLengthAt);
    for (int32_t at = from + 4 * kRecordLength17; at + kRecordLength17 <= to; at += 5 * kRecordLength17) {
      bytes[static_cast<size_t>(at + 9)] = static_cast<char>(0xFF);
      bytes[static_cast<size_t>(at + 10)] = static_cast<char>(bytes[static_cast<size_t>(at + 10)] | 0xC0);
    }
  }
  write_file(dir.path + "/z041.bin", bytes);
  compare(dir.path, 41, 60);
}

// Guards the mend: a record whose RA lies above the records after it ended a
// slice there, and the stars after it went unlisted in silence. The record
// after the one that ends a slice must not lie below it.
TEST_F(BandWalkTest, ASliceEndedByARecordOutOfOrderIsReported) {
  TempDir dir;
  std::string bytes = read_file(fixture_dir() + "/z041.bin");
  const int slot = 10;
  const int32_t chunk = chunk_position(bytes, slot);
  const auto* head = reinterpret_cast<const uint8_t*>(bytes.data()) + chunk;
  const int32_t records = chunk + static_cast<int16_t>(load_be16u(head + kRecordsOffsetAt));
  const int32_t count = (chunk + load_be32s(head + kChunkLengthAt) - records) / kRecordLength17;
  const int32_t i = count / 2;
  const auto key = [&](int32_t r) {
    return static_cast<int32_t>(load_be24u(reinterpret_cast<const uint8_t*>(bytes.data()) + records + r * kRecordLength17));
  };
  const int32_t base = slot * kChunkWidth;
  const int32_t ra_lo = base + key(i - 5);
  const int32_t ra_hi = base + key(i - 1);
  const int32_t next_ra = base + key(i + 1);
  for (int b = 0; b < 3; ++b) bytes[static_cast<size_t>(records + i * kRecordLength17 + b)] = static_cast<char>(0xFF);
  write_file(dir.path + "/z041.bin", bytes);
  use_catalogue(store, dir.path);
  const SliceWalk w = walk_slice(store, 41, ra_lo, ra_hi, 0, kSpdLimit, true);
  EXPECT_EQ(w.end, -1);
  EXPECT_EQ(w.printed.err, "****Bad chunk 10 of file " + dir.path + "/z041.bin: record " + std::to_string(i + 1) +
                               " has RA " + std::to_string(next_ra) + " mas, below the " +
                               std::to_string(base + 0xFFFFFF) + " mas of the record before it\n");
  EXPECT_EQ(w.offered.size(), 5u);
}

}  // namespace

namespace {

// Guards the walks that pass records undecoded against damaged files: whatever
// byte of a zone file is wrong, they read only bytes that were loaded and
// always end (under AddressSanitizer a stray read fails the test).
TEST(UndecodedWalksOnDamagedFiles, EndWhateverByteIsDamaged) {
  TestEngine t;
  StoreState& store = t.store;
  TempDir dir;
  GenConfig cfg;
  cfg.auto_long = false;
  write_zones(cfg, {169}, dir.path);
  const std::string path = dir.path + "/z169.bin";
  const std::string original = read_file(path);
  const int32_t first = zone_start[168];
  use_catalogue(store, dir.path);
  Printed p = capture([&] {
    for (size_t at = 0; at < original.size(); ++at) {
      std::string bytes = original;
      bytes[at] = static_cast<char>(~bytes[at]);
      write_file(path, bytes);
      store_close(store);
      store.run->settings.scan_scope = kScopeZone;
      StarRecord rec{};
      int steps = 0;
      if (seek_number(store, first) == 0 && next_record(store, &rec) == 1) {
        bool failed = false;
        skip_records_above(store, rec.number, &failed);
        while (!failed && next_record(store, &rec) == 1) ASSERT_LT(++steps, 5000) << "byte " << at;
      }
      store.run->settings.scan_scope = kScopeChunk;
      for (int32_t ra : {0, 300000000, 900000000}) {
        store_read_ahead_to(store, ra + 100000000);
        if (seek_zone_ra(store, ra, 168 * kZoneHeight) <= 0) continue;
        int32_t read = 0;
        for (steps = 0; next_record_in_band(store, &rec, ra + 100000000, 0, kSpdLimit, &read) == 1;) {
          ASSERT_LT(++steps, 5000) << "byte " << at;
        }
      }
    }
  });
  store.run->settings.scan_scope = kScopeCatalogue;
  store_reset(store);
  for (size_t from = 0; from < p.err.size();) {
    const size_t end = p.err.find('\n', from);
    const std::string line = p.err.substr(from, end - from);
    EXPECT_TRUE(line.rfind("****", 0) == 0 || line.rfind("    (", 0) == 0 || line.rfind("\"#VORN1", 0) == 0)
        << "unexpected line \"" << line << "\"";
    from = end + 1;
  }
}

}  // namespace

}  // namespace vorn
