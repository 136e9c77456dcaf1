// The catalogue check, vorn-mkcat --check: sound catalogues pass, and every
// kind of damage is named in the report and fails the check.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/run_state.h"
#include "core/settings.h"
#include "store/store.h"
#include "store/zone_format.h"
#include "support/test_engine.h"
#include "support/test_support.h"
#include "tools/mkcat/check.h"
#include "tools/mkcat/generator.h"
#include "tools/mkcat/zone_writer.h"

namespace vorn {

namespace {

RunResult run_check(const std::string& dir, const std::string& zones) {
  return run_program({VORN_MKCAT_EXE, "--check", "-z", zones, dir});
}

std::string zone_file(const std::string& dir, int zone) {
  char name[16];
  snprintf(name, sizeof name, "/z%03d.bin", zone);
  return dir + name;
}

// The eight verdicts of a zone's report line, "ok ok BAD -- ...".
std::string verdicts(const std::string& report, int zone) {
  char start[8];
  snprintf(start, sizeof start, "z%03d ", zone);
  size_t at = report.find(std::string("\n") + start);
  if (at == std::string::npos) return "no line for " + std::string(start);
  std::istringstream line(report.substr(at + 1, report.find('\n', at + 1) - at - 1));
  std::string word;
  std::string out;
  for (int i = 0; line >> word; ++i) {
    if (i >= 4) out += (out.empty() ? "" : " ") + word;
  }
  return out;
}

// Big-endian fields and packed record fields of a zone file's bytes.
uint32_t get_be(const std::string& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | static_cast<uint8_t>(b[at + i]);
  return v;
}
void put_be(std::string& b, size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<char>(v >> (8 * (bytes - 1 - i)));
}
size_t entry_at(int k) { return static_cast<size_t>(kIndexAt + 4 * k); }
size_t chunk_at(const std::string& b, int slot) { return get_be(b, entry_at(slot), 4); }
int record_length(const std::string& b) { return b[8] == '8' ? kRecordLength18 : kRecordLength17; }
// Byte position of record i of the chunk in `slot`.
size_t record_at(const std::string& b, int slot, int i) {
  size_t chunk = chunk_at(b, slot);
  return chunk + get_be(b, chunk + kRecordsOffsetAt, 2) + static_cast<size_t>(i * record_length(b));
}
int record_count(const std::string& b, int slot) {
  size_t chunk = chunk_at(b, slot);
  return static_cast<int>((get_be(b, chunk + kChunkLengthAt, 4) - get_be(b, chunk + kRecordsOffsetAt, 2)) /
                          static_cast<uint32_t>(record_length(b)));
}
// Writes a field of `width` bits at bit `first` of the 17-byte layout; in an
// 18-byte record every field but the RA stands one byte further on.
void set_field(std::string& b, size_t record, int first, int width, uint32_t value) {
  if (record_length(b) == kRecordLength18 && first >= 24) first += 8;
  for (int i = 0; i < width; ++i) {
    int bit = first + i;
    auto& byte = reinterpret_cast<uint8_t&>(b[record + static_cast<size_t>(bit / 8)]);
    uint8_t mask = static_cast<uint8_t>(0x80 >> (bit % 8));
    bool on = (value >> (width - 1 - i)) & 1;
    byte = static_cast<uint8_t>(on ? byte | mask : byte & ~mask);
  }
}
// A field of record i of the chunk in `slot`, given as {first bit, width}.
void set_record_field(std::string& b, int slot, int i, const int (&bits)[2], uint32_t value) {
  set_field(b, record_at(b, slot, i), bits[0], bits[1], value);
}
// Adds delta to a 32-bit field of the chunk header in `slot`.
void shift_chunk_field(std::string& b, int slot, size_t field_at, int32_t delta) {
  size_t at = chunk_at(b, slot) + field_at;
  put_be(b, at, get_be(b, at, 4) + static_cast<uint32_t>(delta), 4);
}
constexpr int kRaOffsetBits[] = {0, 24};
constexpr int kSpdOffsetBits[] = {24, 21};
constexpr int kMagCodeBits[] = {72, 10};
constexpr int kPmRaCodeBits[] = {92, 13};

// A sound catalogue of three zones: zone 1 in 18-byte records, zone 12 in
// 17-byte records with its first three chunk slots empty, zone 13 with its
// last three empty.
class CatalogueCheck : public testing::Test, public TestEngine {
 protected:
  static void SetUpTestSuite() {
    sound_ = new TempDir;
    GenConfig cfg;
    cfg.zones = {1, 12, 13};
    ASSERT_EQ(write_catalogue(cfg, sound_->path), 0);
  }
  static void TearDownTestSuite() {
    delete sound_;
    sound_ = nullptr;
  }
  static std::string sound_bytes(int zone) { return read_file(zone_file(sound_->path, zone)); }
  static TempDir* sound_;
};

TempDir* CatalogueCheck::sound_ = nullptr;

TEST_F(CatalogueCheck, ASoundCatalogueReportsEveryZoneSoundWithStatus0) {
  RunResult r = run_check(sound_->path, "1,12,13");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "") << "no message, and no progress bar off a terminal";
  EXPECT_EQ(r.out.rfind("zone  rec chunks    stars  header index chunks numbers ra-order positions escapes lookup\n", 0),
            0u)
      << r.out;
  EXPECT_NE(r.out.find("\nz001   18      1      908  ok "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nz012   17     75    18708  ok "), std::string::npos) << r.out;
  for (int zone : {1, 12, 13}) EXPECT_EQ(verdicts(r.out, zone), "ok ok ok ok ok ok ok ok") << zone;
  int64_t stars = zone_start[1] - zone_start[0] + zone_start[13] - zone_start[11];
  EXPECT_NE(r.out.find("\n3 zones checked, " + std::to_string(stars) + " stars: all sound\n"), std::string::npos)
      << r.out;
}

struct Damage {
  const char* name;
  int zone;
  std::function<void(std::string&)> damage;   // null: the file is removed
  const char* verdicts;                       // the zone's eight columns
  const char* message;                        // part of the message
};

TEST_F(CatalogueCheck, EachKindOfDamageIsNamedAndFailsTheCheck) {
  const Damage cases[] = {
      {"missing zone file", 12, nullptr, "BAD -- -- -- -- -- -- --", "z012.bin: No such file or directory"},
      {"header cut short", 12, [](std::string& b) { b.resize(100); }, "BAD -- -- -- -- -- -- --",
       "got 100/400 bytes, magic should start by"},
      {"magic damaged", 12, [](std::string& b) { b[3] = 'X'; }, "BAD -- -- -- -- -- -- --",
       "got 400/400 bytes, magic should start by"},
      {"header of another zone", 12, [](std::string& b) { b[41] = '3'; }, "BAD -- -- -- -- -- -- --",
       "zone 13 in its header, should be 12"},
      {"record length 19", 12, [](std::string& b) { b[8] = '9'; }, "BAD -- -- -- -- -- -- --",
       "record length 19, should be 17 or 18"},
      {"index entry decreasing", 12,
       [](std::string& b) { put_be(b, entry_at(30), get_be(b, entry_at(29), 4) - 1, 4); },
       "ok BAD -- -- -- -- -- --", "index: entry 30 ("},
      {"first chunk overlapping the header", 12, [](std::string& b) { put_be(b, entry_at(0), 399, 4); },
       "ok BAD -- -- -- -- -- --", "index: entry 0 is 399; the first chunk follows the 400-byte header"},
      {"copy cut short", 12, [](std::string& b) { b.pop_back(); }, "ok BAD -- -- -- -- -- --",
       "but the file holds"},
      {"bytes after the data", 13, [](std::string& b) { b.push_back('\0'); }, "ok BAD -- -- -- -- -- --",
       "but the file holds"},
      {"18-byte zone with a second chunk", 1,
       [](std::string& b) {
         for (int k = 1; k <= 5; ++k) put_be(b, entry_at(k), kHeaderBytes + 1000, 4);
       },
       "ok BAD -- -- -- -- -- --", "is not the end of the data"},
      {"records_offset inside the side tables", 12,
       [](std::string& b) { put_be(b, chunk_at(b, 20) + kRecordsOffsetAt, 31, 2); }, "ok ok BAD -- -- -- -- --",
       "Bad chunk 20 of file"},
      {"chunk_number of another slot", 12, [](std::string& b) { b[chunk_at(b, 20) + kChunkNumberAt] = 21; },
       "ok ok BAD -- -- -- -- --", "Bad chunk 20 of file"},
      {"first_number off by one", 12, [](std::string& b) { shift_chunk_field(b, 20, kFirstNumberAt, 1); },
       "ok ok ok BAD ok ok ok --", "numbers: chunk 20 begins with star"},
      {"a record lost from a chunk", 12,
       [](std::string& b) { shift_chunk_field(b, 20, kChunkLengthAt, -kRecordLength17); }, "ok ok ok BAD ok ok ok --",
       "numbers: chunk 21 begins with star"},
      {"records out of RA order", 12, [](std::string& b) { set_record_field(b, 20, 0, kRaOffsetBits, 0xFFFFFF); },
       "ok ok ok ok BAD ok ok ok", "ra-order: chunk 20, record 1: RA"},
      {"RA beyond 360 degrees", 12,
       [](std::string& b) { set_record_field(b, 77, record_count(b, 77) - 1, kRaOffsetBits, 0xFFFFFF); },
       "ok ok ok ok ok BAD ok ok", "positions: chunk 77, record"},
      {"SPD outside the zone", 12, [](std::string& b) { set_record_field(b, 20, 0, kSpdOffsetBits, 0x1FFFFF); },
       "ok ok ok ok ok BAD ok ok", "positions: chunk 20, record 0: SPD offset 2097151 beyond the zone's band"},
      {"magnitude escape beyond its table", 12, [](std::string& b) { set_record_field(b, 20, 0, kMagCodeBits, 1023); },
       "ok ok ok ok ok ok BAD ok", "record 0 has mag_code 1023, beyond its table"},
      {"motion escape beyond its table", 1,
       [](std::string& b) { set_record_field(b, 0, 5, kPmRaCodeBits, kPmEscapeBit | kPmIndexMask); },
       "ok ok ok ok ok ok BAD ok", "record 5 has pm_ra_code 6143, beyond its table"},
  };
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string bytes = sound_bytes(c.zone);
    if (c.damage) {
      c.damage(bytes);
      write_file(zone_file(dir.path, c.zone), bytes);
    }
    RunResult r = run_check(dir.path, std::to_string(c.zone));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(verdicts(r.out, c.zone), c.verdicts) << r.out;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    char summary[64];
    snprintf(summary, sizeof summary, "1 zones checked: 0 sound, 1 unsound (z%03d)\n", c.zone);
    EXPECT_NE(r.out.find(summary), std::string::npos) << r.out;
  }
}

TEST_F(CatalogueCheck, PrintsTheFirstFaultsOfAKindAndCountsTheRest) {
  TempDir dir;
  std::string bytes = sound_bytes(12);
  int count = record_count(bytes, 20);
  for (int i = 0; i < count; ++i) set_record_field(bytes, 20, i, kSpdOffsetBits, 0x1FFFFF);
  write_file(zone_file(dir.path, 12), bytes);
  RunResult r = run_check(dir.path, "12");
  EXPECT_EQ(r.status, 2);
  size_t shown = 0;
  for (size_t at = r.err.find("positions: chunk 20"); at != std::string::npos;
       at = r.err.find("positions: chunk 20", at + 1)) {
    ++shown;
  }
  EXPECT_EQ(shown, 3u) << r.err;
  EXPECT_NE(r.err.find("positions: " + std::to_string(count - 3) + " more faults like these\n"), std::string::npos)
      << r.err;
}

TEST_F(CatalogueCheck, CountsEveryZoneItCannotReadAndNamesThemInTheSummary) {
  TempDir dir;
  write_file(zone_file(dir.path, 12), sound_bytes(12));
  write_file(zone_file(dir.path, 13), "not a zone file");
  RunResult r = run_check(dir.path, "11-13");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(verdicts(r.out, 12), "ok ok ok ok ok ok ok ok");
  EXPECT_NE(r.out.find("\nz011   --     --       --  BAD    --"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("3 zones checked: 1 sound, 2 unsound (z011 z013)\n"), std::string::npos) << r.out;
}

// The lookup's guess is simulated at the two ends of each chunk only; the
// generator simulates it for every star. Both must agree on which zones
// have stars the guess misses (those the store then finds by the chunks'
// first numbers), and such zones are still sound.
TEST(CatalogueCheckLookup, FindsTheZonesWhoseStarsTheGuessMissesLikeTheGenerator) {
  TestEngine t;
  StoreState& store = t.store;
  TempDir dir;
  GenConfig cfg;
  cfg.auto_long = false;   // every zone in 17-byte records, the sparse ones too
  cfg.zones = {1, 2, 5, 12, 160, 168, 169};
  ASSERT_EQ(write_catalogue(cfg, dir.path), 0);
  GenConfig gapped = cfg;
  gapped.zones = {40};
  gapped.empty_slots = {10, 11};
  ASSERT_EQ(write_catalogue(gapped, dir.path), 0);

  ASSERT_EQ(setenv("VORNroot", dir.path.c_str(), 1), 0);
  store_reset(store);
  int misses = 0;
  for (int zone : {1, 2, 5, 12, 40, 160, 168, 169}) {
    SCOPED_TRACE(zone);
    const GenConfig& c = zone == 40 ? gapped : cfg;
    bool generator_finds = lookup_finds_every_star(layout_zone(zone_stars(c, zone), kRecordLength17));
    ZoneCheck check = check_zone(store, zone);
    EXPECT_TRUE(zone_sound(check));
    EXPECT_EQ(check.guess_misses, !generator_finds);
    misses += check.guess_misses ? 1 : 0;
  }
  store_reset(store);
  EXPECT_GE(misses, 3) << "the sparse zones and the gapped one have stars the guess misses";

  RunResult r = run_check(dir.path, "169");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(verdicts(r.out, 169), "ok ok ok ok ok ok ok ok*") << r.out;
  EXPECT_NE(r.out.find("\nok*: every star is found, some only after the lookup's first guess missed"),
            std::string::npos)
      << r.out;
}

}  // namespace

namespace {

// Standard error sent to /dev/null while the object lives: the checks of
// thousands of damaged files would otherwise flood the test log.
struct QuietStderr {
  QuietStderr() : saved(dup(2)) {
    int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, 2);
    close(null_fd);
  }
  ~QuietStderr() {
    dup2(saved, 2);
    close(saved);
  }
  int saved;
};

// What a sound verdict promises: the walk yields every star of the zone in
// order, inside its band, and seek_number finds each one.
void expect_every_star_readable(StoreState& store, int zone) {
  store_close(store);
  ASSERT_EQ(vorn_zopen(store, zone), 0);
  int previous_scope = set_scan_scope(store, kScopeZone);
  StarRecord rec{};
  int32_t n = zone_start[zone - 1];
  while (next_record(store, &rec) == 1) {
    ASSERT_EQ(rec.number, n);
    ASSERT_TRUE(rec.ra >= 0 && rec.ra <= kLastRa) << n;
    ASSERT_TRUE(rec.spd >= (zone - 1) * kZoneHeight && rec.spd < zone * kZoneHeight) << n;
    ++n;
  }
  EXPECT_EQ(n, zone_start[zone]);
  // From no loaded chunk, so that each lookup goes through the guess of a
  // 17-byte zone (an 18-byte zone has its one chunk).
  bool guessed = store.record_length == kRecordLength17;
  for (int32_t star = zone_start[zone - 1]; star < zone_start[zone]; ++star) {
    if (guessed) store_rewind_zone(store);
    ASSERT_EQ(seek_number(store, star), 0) << star;
    ASSERT_EQ(next_record(store, &rec), 1) << star;
    ASSERT_EQ(rec.number, star);
  }
  set_scan_scope(store, previous_scope);
  store_close(store);
}

// Random bit flips anywhere in a zone file, 17-byte and 18-byte: the check
// never fails on its own account, and whenever it finds the file sound the
// store reads and finds every star of it.
TEST(CatalogueCheckDamage, ASoundVerdictMeansEveryStarCanBeReadAndFound) {
  TestEngine t;
  StoreState& store = t.store;
  TempDir sound;
  TempDir dir;
  GenConfig cfg;
  cfg.auto_long = false;
  cfg.long_zones = {1};
  cfg.zones = {1, 169};
  ASSERT_EQ(write_catalogue(cfg, sound.path), 0);
  ASSERT_EQ(setenv("VORNroot", dir.path.c_str(), 1), 0);
  store_reset(store);
  std::mt19937 random(20240611);
  int sound_verdicts = 0;
  for (int round = 0; round < 600; ++round) {
    int zone = round % 2 == 0 ? 169 : 1;
    std::string bytes = read_file(zone_file(sound.path, zone));
    size_t at = random() % bytes.size();
    bytes[at] = static_cast<char>(bytes[at] ^ (1 << (random() % 8)));
    write_file(zone_file(dir.path, zone), bytes);
    ZoneCheck check;
    {
      QuietStderr quiet;
      check = check_zone(store, zone);
    }
    if (!zone_sound(check)) continue;
    ++sound_verdicts;
    SCOPED_TRACE("zone " + std::to_string(zone) + ", byte " + std::to_string(at));
    expect_every_star_readable(store, zone);
    if (HasFatalFailure()) break;
  }
  store_reset(store);
  EXPECT_GT(sound_verdicts, 100) << "most flips land in record fields the format does not constrain";
}

}  // namespace

}  // namespace vorn
