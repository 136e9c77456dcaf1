// The zone-file reader, on any bytes: each input is one zone file under a
// temporary catalogue root, opened, walked to its end, and positioned by
// star number and by right ascension. Whatever the bytes hold, the store must
// read only what it loaded, end every walk, and keep its answers consistent.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/run_state.h"
#include "core/settings.h"
#include "store/store.h"
#include "support.h"

namespace vorn {

namespace {

constexpr size_t kZoneDigitsAt = 39;  // the zone number follows the "Z" at byte 38

// The zone the header names, when it names one of the catalogue's, so that
// the file is put where vorn_zopen looks for it; zone 1 otherwise.
int zone_named(const uint8_t* data, size_t size) {
  int zone = 0;
  size_t at = kZoneDigitsAt;
  while (at < size && at < kZoneDigitsAt + 3 && data[at] >= '0' && data[at] <= '9') zone = zone * 10 + (data[at++] - '0');
  return zone >= 1 && zone <= kZoneCount ? zone : 1;
}

std::string zone_path(int zone) {
  char name[32];
  snprintf(name, sizeof name, "/z%03d.bin", zone);
  return fuzz_temp_dir() + name;
}

void write_zone(const std::string& path, const uint8_t* data, size_t size) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  FUZZ_CHECK(fd >= 0);
  size_t done = 0;
  while (done < size) {
    ssize_t w = write(fd, data + done, size - done);
    FUZZ_CHECK(w > 0);
    done += static_cast<size_t>(w);
  }
  close(fd);
}

// A 32-bit value from the input's bytes, for positions the file itself
// suggests.
int32_t value_at(const uint8_t* data, size_t size, size_t at) {
  if (at + 4 > size) return 0;
  return static_cast<int32_t>(static_cast<uint32_t>(data[at]) << 24 | static_cast<uint32_t>(data[at + 1]) << 16 |
                              static_cast<uint32_t>(data[at + 2]) << 8 | data[at + 3]);
}

// Walks the open zone to its end. No zone of whole records can yield more
// records than its bytes hold.
void walk_zone(int zone, size_t size) {
  set_scan_scope(kScopeZone);
  StarRecord rec{};
  size_t records = 0;
  while (next_record(&rec) == 1) {
    FUZZ_CHECK(rec.zone == zone);
    FUZZ_CHECK(++records <= size / 17);
  }
}

// A star found by number is the next record read, and a walk from there
// stays within the chunk's records.
void seek_by_number(int zone, int32_t n) {
  set_scan_scope(kScopeChunk);
  if (seek_number(n) != 0) return;
  StarRecord rec{};
  int r = next_record(&rec);
  FUZZ_CHECK(r == 1 || r == -1);
  if (r == 1) FUZZ_CHECK(rec.number == n && rec.zone == zone);
}

void seek_by_ra(int32_t ra) {
  set_scan_scope(kScopeChunk);
  const int32_t n = seek_ra(ra);
  if (n <= 0) return;
  StarRecord rec{};
  int records = 0;
  while (next_record(&rec) == 1 && ++records < 64) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("VORNroot", fuzz_temp_dir().c_str(), 1);
  FUZZ_CHECK(store_init() == 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::string last_path;
  store_close();
  const int zone = zone_named(data, size);
  const std::string path = zone_path(zone);
  if (!last_path.empty() && last_path != path) unlink(last_path.c_str());
  last_path = path;
  write_zone(path, data, size);

  if (vorn_zopen(zone) != 0) return 0;
  walk_zone(zone, size);

  const int32_t first = zone_start[zone - 1];
  const int32_t end = zone_start[zone];
  for (int32_t n : {first, first + 1, first + (end - first) / 2, end - 1, first + value_at(data, size, 404) % (end - first + 1)}) {
    if (n >= first && n < end) seek_by_number(zone, n);
  }
  for (int32_t ra : {0, kChunkWidth - 1, kChunkWidth, 40 * kChunkWidth + 12345, 1295999999, value_at(data, size, 80)}) {
    if (ra >= 0 && ra < kRaLimit) seek_by_ra(ra);
  }
  return 0;
}

}  // namespace vorn
