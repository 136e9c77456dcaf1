// Reading chunks in parts (the head at load, records as positionings and
// walks need them) and keeping zone files open between visits.
#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "core/run_state.h"
#include "core/settings.h"
#include "store_test_support.h"
#include "tools/mkcat/rng.h"

namespace vorn {

namespace {

class PartialReadTest : public testing::Test, public TestEngine {
 protected:
  void SetUp() override { use_catalogue(store, fixture_dir()); }
  void TearDown() override {
    store.run->settings.scan_scope = kScopeCatalogue;
    store_reset(store);
  }
};

int open_descriptors() {
  int n = 0;
  DIR* dir = opendir("/proc/self/fd");
  while (dirent* e = readdir(dir)) n += e->d_name[0] != '.';
  closedir(dir);
  return n;
}

// The stars a bisection of the whole chunk positions on: the first star of
// `chunk` whose RA is at or above `ra`, as an index; chunk.size() for none.
size_t first_at_or_above(const std::vector<StarRecord>& chunk, int32_t ra) {
  size_t i = 0;
  while (i < chunk.size() && chunk[i].ra < ra) ++i;
  return i;
}

// Every RA a positioning can meet in a chunk: each star's RA and its
// neighbours, the chunk's bounds, and random values in between; each with no
// read-ahead, a short one, one past the chunk and one below the RA.
TEST_F(PartialReadTest, PositioningByRaFindsWhatABisectionOfTheWholeChunkFinds) {
  Rng rng(3);
  for (int zone : {1, 5, 12, 41}) {
    std::vector<StarRecord> stars = zone_stars(GenConfig{}, zone);
    ASSERT_EQ(vorn_zopen(store, zone), 0);
    const bool long_records = store.record_length == kRecordLength18;
    for (int slot = 0; slot < kChunkSlots; ++slot) {
      std::vector<StarRecord> chunk = long_records ? stars : slot_stars(stars, slot);
      if (chunk.empty()) continue;
      const int32_t base = long_records ? 0 : slot * kChunkWidth;
      const int32_t top = long_records ? kLastRa : base + kChunkWidth - 1;
      std::vector<int32_t> ras = {base, top};
      for (size_t i = 0; i < chunk.size(); i += 1 + chunk.size() / 60) {
        for (int32_t d : {-1, 0, 1}) ras.push_back(std::clamp(chunk[i].ra + d, base, top));
      }
      ras.push_back(chunk.back().ra);
      for (int i = 0; i < 20; ++i) ras.push_back(base + static_cast<int32_t>(rng.below(static_cast<uint32_t>(top - base) + 1u)));
      for (int32_t ra : ras) {
        const size_t want = first_at_or_above(chunk, ra);
        const int32_t ahead[] = {-1, ra + 20000, top, ra - 5};
        const int32_t hint = ahead[rng.below(4)];
        store_read_ahead_to(store, hint);
        const int32_t got = seek_ra(store, ra);
        ASSERT_EQ(got, want < chunk.size() ? chunk[want].number : -1)
            << "zone " << zone << " slot " << slot << " ra " << ra << " read ahead to " << hint;
        if (long_records) break;
      }
      if (long_records) break;
    }
  }
}

TEST_F(PartialReadTest, AWalkFromAPositioningReadsEveryLaterRecordOfTheChunk) {
  store.run->settings.scan_scope = kScopeChunk;
  for (int zone : {1, 41}) {
    std::vector<StarRecord> stars = zone_stars(GenConfig{}, zone);
    ASSERT_EQ(vorn_zopen(store, zone), 0);
    for (int slot : {0, 9, 40, 77}) {
      std::vector<StarRecord> chunk = zone == 1 ? stars : slot_stars(stars, slot);
      if (chunk.empty()) continue;
      for (size_t from : {size_t{0}, chunk.size() / 3, chunk.size() - 1}) {
        store_read_ahead_to(store, chunk[from].ra + 1000);
        ASSERT_EQ(seek_ra(store, chunk[from].ra), chunk[first_at_or_above(chunk, chunk[from].ra)].number);
        StarRecord rec{};
        for (size_t i = first_at_or_above(chunk, chunk[from].ra); i < chunk.size(); ++i) {
          ASSERT_EQ(next_record(store, &rec), 1) << "zone " << zone << " slot " << slot << " star " << i;
          ASSERT_TRUE(same_star(rec, chunk[i]));
        }
        EXPECT_EQ(next_record(store, &rec), 0);
      }
    }
  }
}

// Guards the records read after the load: a file cut short since its chunk
// was loaded is reported when the missing records are wanted, never read.
TEST_F(PartialReadTest, RecordsCutFromTheFileAfterTheLoadAreReportedNotRead) {
  TempDir dir;
  const std::string path = dir.path + "/z041.bin";
  write_file(path, read_file(fixture_dir() + "/z041.bin"));
  use_catalogue(store, dir.path);
  std::string bytes = read_file(path);
  int slot = 0;
  while (chunk_position(bytes, slot + 1) - chunk_position(bytes, slot) < 64 * 1024) ++slot;
  ASSERT_EQ(vorn_zopen(store, 41), 0);
  ASSERT_EQ(read_chunk(store, slot), 0);
  ASSERT_EQ(truncate(path.c_str(), chunk_position(bytes, slot) + 40000), 0);
  store.run->settings.scan_scope = kScopeChunk;
  StarRecord rec{};
  int result = 1;
  Printed p = capture([&] {
    while ((result = next_record(store, &rec)) == 1) {
    }
  });
  EXPECT_EQ(result, -1);
  EXPECT_EQ(p.err.rfind("****Got ", 0), 0u) << p.err;
  EXPECT_NE(p.err.find(" bytes, file: " + path + "\n"), std::string::npos) << p.err;
  EXPECT_EQ(store.chunk, -1);
}

TEST_F(PartialReadTest, ReturningToAZoneTracesAsAFreshOpenAndReadsTheSameStars) {
  ASSERT_EQ(store_init(store), 0);
  const std::string root = fixture_dir();
  store.run->settings.run_flags = kRunVerbose;
  StarRecord rec{};
  Printed p = capture([&] {
    for (int n : {5, 12, 5}) {
      ASSERT_EQ(vorn_zopen(store, n), 0);
      ASSERT_EQ(read_chunk(store, 30), 0);
      ASSERT_EQ(next_record(store, &rec), 1);
    }
  });
  store.run->settings.run_flags = 0;
  EXPECT_EQ(p.out,
            "#...vorn_zopen(z005)\n#...vorn_fopen(" + root + "/z005.bin)\n#...read_chunk(30) in zone: 5\n"
            "#...vorn_zopen(z012)\n#...vorn_fopen(" + root + "/z012.bin)\n#...read_chunk(30) in zone: 12\n"
            "#...vorn_zopen(z005)\n#...vorn_fopen(" + root + "/z005.bin)\n#...read_chunk(30) in zone: 5\n");
  EXPECT_TRUE(same_star(rec, slot_stars(zone_stars(GenConfig{}, 5), 30).front()));
}

TEST_F(PartialReadTest, CloseReleasesEveryZoneFileItKeptOpen) {
  const int before = open_descriptors();
  for (int n : kFixtureZones) ASSERT_EQ(vorn_zopen(store, n), 0) << n;
  EXPECT_GT(open_descriptors(), before);
  store_close(store);
  EXPECT_EQ(open_descriptors(), before);
}

// Guards the zone cache against running the process out of descriptors: a
// zone that cannot be opened for want of one makes the cache let go of its own.
TEST_F(PartialReadTest, ZonesStillOpenWhenTheKeptFilesUseUpTheDescriptors) {
  constexpr int kFreeDescriptors = 3;  // fewer than the fixture's zones
  rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  int highest = 0;
  for (int fd = 0; fd < 4096; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) highest = fd;
  }
  rlimit tight = saved;
  tight.rlim_cur = static_cast<rlim_t>(highest + 1 + kFreeDescriptors);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
  // Every descriptor below the limit but the last few is taken.
  std::vector<int> taken;
  for (int fd; (fd = dup(0)) >= 0;) taken.push_back(fd);
  for (int i = 0; i < kFreeDescriptors && !taken.empty(); ++i) {
    close(taken.back());
    taken.pop_back();
  }
  int failures = 0;
  for (int round = 0; round < 2; ++round) {
    for (int n : kFixtureZones) failures += seek_number(store, zone_start[n - 1]) != 0;
  }
  store_close(store);
  for (int fd : taken) close(fd);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
  EXPECT_EQ(failures, 0);
}

}  // namespace

}  // namespace vorn
