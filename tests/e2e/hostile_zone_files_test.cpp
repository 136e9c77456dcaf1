// Damaged zone files through the real executable. For every kind of damage,
// a cone, a number range, a zone and a whole-sky target each say what they
// refused and go on as the store's rules say: nothing crashes or hangs, every
// message is a "****" line, and no damage passes in silence, so that a
// damaged catalogue never looks like a smaller one: the run's status says
// that it met a catalogue fault.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "driver/query_loop.h"
#include "e2e/hostile_catalogue.h"
#include "store/store.h"
#include "support/test_support.h"

namespace vorn {

namespace {

constexpr int kZone = 1;
const int32_t kZoneStars = zone_start[kZone] - zone_start[kZone - 1];

// The four targets. Each reads zone 1 and nothing else while the zone is
// sound: the cone reaches 0.49 degree from the pole (zone 1 ends at 0.5), the
// number range stops at the star above 907, and the whole-sky walk stops at
// its 908th match, the zone's last star.
constexpr int32_t kConeRadiusMas = 1764000;
constexpr int32_t kNumberRangeEnd = 907;
constexpr int32_t kWholeSkyLimit = 907;
enum Target { kCone, kNumber, kZoneTarget, kWholeSky, kTargets };
const char* const kTargetNames[] = {"cone", "number", "zone", "whole sky"};
const std::vector<std::string> kTargetArgs[] = {
    {"-c", "0 -90", "-rd", "0.49", "-m", "2000"},
    {"-i", "1," + std::to_string(kNumberRangeEnd), "-m", "2000"},
    {"-z", "1", "-m", "2000"},
    {"-whole", "-m", std::to_string(kWholeSkyLimit)},
};

const Zone1Fixture& fixture() { return zone1(); }

int slot_of(const StarRecord& s) { return s.ra / kChunkWidth; }

// The first and last star numbers of a chunk slot that holds stars.
int32_t first_of(int slot) {
  for (const StarRecord& s : fixture().stars) {
    if (slot_of(s) == slot) return s.number;
  }
  return -1;
}
int32_t last_of(int slot) {
  int32_t last = -1;
  for (const StarRecord& s : fixture().stars) {
    if (slot_of(s) == slot) last = s.number;
  }
  return last;
}

// Big-endian fields of a zone file's bytes.
int32_t get32(const std::string& b, size_t at) {
  return static_cast<int32_t>(static_cast<uint8_t>(b[at]) << 24 | static_cast<uint8_t>(b[at + 1]) << 16 |
                              static_cast<uint8_t>(b[at + 2]) << 8 | static_cast<uint8_t>(b[at + 3]));
}
void put32(std::string& b, size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<char>(static_cast<uint32_t>(v) >> (24 - 8 * i));
}
void put16(std::string& b, size_t at, int v) {
  b[at] = static_cast<char>(v >> 8);
  b[at + 1] = static_cast<char>(v);
}
constexpr size_t kIndexAt = 80;
int32_t entry(const std::string& b, int k) { return get32(b, kIndexAt + 4 * static_cast<size_t>(k)); }
void set_entry(std::string& b, int k, int32_t v) { put32(b, kIndexAt + 4 * static_cast<size_t>(k), v); }
size_t chunk_at(const std::string& b, int k) { return static_cast<size_t>(entry(b, k)); }
// The side-table counts of chunk k and the byte at which its tables end.
struct Tables {
  int pm32, pm16, mag;
  int end() const { return 32 + 4 * pm32 + 2 * pm16 + 2 * mag; }
  std::string counts() const {
    std::string text("(");
    return text.append(std::to_string(pm32)).append(" pm_table32, ").append(std::to_string(pm16))
        .append(" pm_table16, ").append(std::to_string(mag)).append(" mag_table entries)");
  }
};
Tables tables_of(const std::string& b, int k) {
  const size_t c = chunk_at(b, k);
  return {static_cast<uint8_t>(b[c + 11]), static_cast<uint8_t>(b[c + 12]), static_cast<uint8_t>(b[c + 13])};
}

size_t record_at(const std::string& b, int k, int r) {
  const size_t c = chunk_at(b, k);
  const int records_offset = static_cast<uint8_t>(b[c + 8]) << 8 | static_cast<uint8_t>(b[c + 9]);
  return c + static_cast<size_t>(records_offset) + 17 * static_cast<size_t>(r);
}

// How many record lines each target lists.
struct Listing {
  int counts[kTargets];
};

// The stars each target lists when the stars that `lost` names cannot be
// read: the walks stop at the first of them (`stops`) or pass over them.
Listing listing(const std::function<bool(const StarRecord&)>& lost, bool stops) {
  const std::vector<StarRecord>& stars = fixture().stars;
  int cone = 0, number = 0, zone = 0;
  bool stopped = false;
  for (const StarRecord& s : stars) {
    if (!lost(s) && s.spd <= kConeRadiusMas) ++cone;
    stopped = stopped || (stops && lost(s));
    if (stopped || lost(s)) continue;
    ++zone;
    if (s.number <= kNumberRangeEnd) ++number;
  }
  return {{cone, number, zone, std::min(zone, kWholeSkyLimit)}};
}
Listing everything() {
  return listing([](const StarRecord&) { return false; }, false);
}
Listing nothing() { return {{0, 0, 0, 0}}; }
// A chunk that cannot be loaded: the walks end before it, the cone passes
// over its slice.
Listing chunk_refused(int slot) {
  return listing([slot](const StarRecord& s) { return slot_of(s) == slot; }, true);
}
// A record refused for its escape code: the walks and the cone's slice end
// there.
Listing record_refused(int slot, int record) {
  const int32_t first = first_of(slot);
  return listing([=](const StarRecord& s) { return slot_of(s) == slot && s.number >= first + record; }, true);
}

// Where the damaged file goes.
enum class Form { kBytes, kMissing, kDirectory, kNoPermission, kReadFails, kPipe };

struct DamageCase {
  const char* name;
  Form form;
  bool eighteen;                             // start from the 18-byte file
  std::function<void(std::string&)> damage;  // on the file's bytes
  std::string message;                       // how a line of every target begins; {P} is the file's path
  std::optional<Listing> listed;             // none where garbage decodes as records
  std::string number_message = "";          // the number target's line, where it has its own
};

std::string with_path(std::string text, const std::string& path) {
  const std::string mark = "{P}";
  for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) {
    text.replace(at, mark.size(), path);
    at += path.size();
  }
  return text;
}

std::string last_line(const std::string& text) {
  if (text.size() < 2) return text;
  size_t from = text.rfind('\n', text.size() - 2);
  return text.substr(from == std::string::npos ? 0 : from + 1);
}

// Puts the damaged zone 1 under `root` as the case asks.
void place(const DamageCase& c, const std::string& root) {
  const std::string path = root + "/z001.bin";
  std::string bytes = c.eighteen ? fixture().bytes18 : fixture().bytes17;
  switch (c.form) {
    case Form::kBytes:
      c.damage(bytes);
      write_file(path, bytes);
      break;
    case Form::kMissing:
      break;
    case Form::kDirectory:
      mkdir(path.c_str(), 0700);
      break;
    case Form::kNoPermission:
      write_file(path, bytes);
      chmod(path.c_str(), 0);
      break;
    case Form::kPipe:
      mkfifo(path.c_str(), 0600);
      break;
    case Form::kReadFails:
      // The process's own memory file opens, but reading it at offset 0
      // (an address never mapped) fails with an I/O error.
      symlink("/proc/self/mem", path.c_str());
      break;
  }
}

// Runs the four targets on the damaged file, each started through
// `launcher` (a command that takes the program and its arguments) if given.
void expect_targets(const DamageCase& c, const std::vector<std::string>& launcher = {}) {
  TempDir root;
  place(c, root.path);
  const std::string path = root.path + "/z001.bin";
  for (int t = 0; t < kTargets; ++t) {
    const std::string message = with_path(t == kNumber && !c.number_message.empty() ? c.number_message : c.message, path);
    std::vector<std::string> argv = launcher;
    argv.push_back(VORN_EXE);
    argv.insert(argv.end(), kTargetArgs[t].begin(), kTargetArgs[t].end());
    RunResult r = run_program(argv, "", {"VORNroot=" + root.path});
    const std::string what = std::string(c.name) + ", " + kTargetNames[t] + " target";
    // Guards the mend: a run that met a fault ended with status 0.
    EXPECT_EQ(r.status, message.empty() ? 0 : kExitCatalogueFault) << what;
    if (message.empty()) {
      EXPECT_EQ(r.err, "") << what;
    } else {
      EXPECT_TRUE(r.err.rfind(message, 0) == 0 || r.err.find("\n" + message) != std::string::npos)
          << what << "\n" << r.err;
    }
    EXPECT_TRUE(only_messages(r.err)) << what << "\n" << r.err;
    if (c.listed) {
      EXPECT_EQ(record_lines(r.out), c.listed->counts[t]) << what;
    }
    const std::string summary = last_line(r.out);
    EXPECT_TRUE(summary.rfind("#--- ", 0) == 0 || summary.rfind("#+++", 0) == 0) << what << ": " << summary;
  }
}

constexpr char kGigabyteClaim[] = "a chunk that claims gigabytes";

std::vector<DamageCase> damage_cases() {
  const Zone1Fixture& f = fixture();
  const std::string& z = f.bytes17;
  const int32_t size17 = static_cast<int32_t>(z.size());
  const int32_t chunk10 = entry(z, 10);
  const Tables tables10 = tables_of(z, 10);
  // A chunk with a side table, whose records_offset can point inside it.
  int tabled = 0;
  while (tables_of(z, tabled).end() == 32) ++tabled;
  const int tabled_end = tables_of(z, tabled).end();
  const int32_t extent10 = entry(z, 11) - chunk10;
  const std::string first10 = std::to_string(first_of(10));
  const std::string before10 = std::to_string(last_of(9));

  return {
      {"sound file", Form::kBytes, false, [](std::string&) {}, "", everything()},
      {"empty file", Form::kBytes, false, [](std::string& b) { b.clear(); },
       "****File {P}: got 0/400 bytes, magic should start by", nothing()},
      {"399 bytes", Form::kBytes, false, [](std::string& b) { b.resize(399); },
       "****File {P}: got 399/400 bytes, magic should start by", nothing()},
      {"wrong magic", Form::kBytes, false, [](std::string& b) { b[3] = 'X'; },
       "****File {P}: got 400/400 bytes, magic should start by", nothing()},
      {"record length 19", Form::kBytes, false, [](std::string& b) { b[8] = '9'; },
       "****File {P}: record length 19, should be 17 or 18", nothing()},
      {"18 in the header over 17-byte data", Form::kBytes, false, [](std::string& b) { b[8] = '8'; },
       // The magic lets byte 8 through, so the file opens and its chunks are
       // read as 18-byte records: each is refused or its numbering reported.
       "****Bad chunk ", std::nullopt},
      {"17 in the header over 18-byte data", Form::kBytes, true, [](std::string& b) { b[8] = '7'; },
       "****Bad chunk 0 of file {P}: its last star is ", std::nullopt},
      {"zone 2 in the header of z001.bin", Form::kBytes, false, [](std::string& b) { b[41] = '2'; },
       "****File {P}: zone 2 in its header, should be 1", nothing()},
      {"zone 0 in the header", Form::kBytes, false, [](std::string& b) { b[41] = '0'; },
       "****File {P}: zone 0 in its header, should be 1 to 169", nothing()},
      // Guards the mend: a decreasing index entry ended the walks in silence.
      {"decreasing index entry", Form::kBytes, false, [=](std::string& b) { set_entry(b, 10, entry(z, 11) + 5); },
       "****Bad chunk 10 of file {P}: its index entry " + std::to_string(entry(z, 11) + 5) +
           " lies above the next one, " + std::to_string(entry(z, 11)),
       chunk_refused(10)},
      {"index entries past the end of the file", Form::kBytes, false,
       [=](std::string& b) {
         set_entry(b, 78, size17 + 1000);
         set_entry(b, 79, size17 + 1000);
       },
       "****Got " + std::to_string(size17 - entry(z, 77)) + "/" + std::to_string(size17 + 1000 - entry(z, 77)) +
           " bytes, file: {P}",
       chunk_refused(77)},
      {kGigabyteClaim, Form::kBytes, false,
       [=](std::string& b) {
         set_entry(b, 78, INT32_MAX);
         set_entry(b, 79, INT32_MAX);
       },
       "****Got " + std::to_string(size17 - entry(z, 77)) + "/" + std::to_string(INT32_MAX - entry(z, 77)) +
           " bytes, file: {P}",
       chunk_refused(77)},
      {"file cut inside chunk 40", Form::kBytes, false, [=](std::string& b) { b.resize(chunk_at(z, 40) + 50); },
       "****Got 50/" + std::to_string(entry(z, 41) - entry(z, 40)) + " bytes, file: {P}",
       listing([](const StarRecord& s) { return slot_of(s) >= 40; }, true)},
      {"chunk_length beyond the extent", Form::kBytes, false,
       [=](std::string& b) { put32(b, static_cast<size_t>(chunk10), extent10 + 1); },
       "****Bad chunk 10 of file {P}: chunk_length " + std::to_string(extent10 + 1) +
           " beyond the chunk's extent of " + std::to_string(extent10) + " bytes",
       chunk_refused(10)},
      {"records_offset beyond chunk_length", Form::kBytes, false,
       [=](std::string& b) {
         put32(b, static_cast<size_t>(chunk10), 40);
         put16(b, static_cast<size_t>(chunk10) + 8, 41);
       },
       "****Bad chunk 10 of file {P}: records_offset 41 beyond chunk_length 40", chunk_refused(10)},
      {"records_offset inside the side tables", Form::kBytes, false,
       [=](std::string& b) { put16(b, chunk_at(z, tabled) + 8, tabled_end - 1); },
       "****Bad chunk " + std::to_string(tabled) + " of file {P}: records_offset " + std::to_string(tabled_end - 1) +
           " inside the header and side tables, which end at byte " + std::to_string(tabled_end),
       chunk_refused(tabled)},
      {"table counts that overrun the chunk", Form::kBytes, false,
       [=](std::string& b) { b[static_cast<size_t>(chunk10) + 11] = static_cast<char>(255); },
       "****Bad chunk 10 of file {P}: records_offset ",
       chunk_refused(10)},
      {"mag_code beyond its table", Form::kBytes, false,
       [=](std::string& b) {
         // The escape code of the first entry past chunk 10's mag_table, in
         // its record 3.
         const size_t r = record_at(b, 10, 3);
         const int code = 950 + tables10.mag;
         b[r + 9] = static_cast<char>(code >> 2);
         b[r + 10] = static_cast<char>((static_cast<uint8_t>(b[r + 10]) & 0x3F) | (code & 3) << 6);
       },
       "****Bad chunk 10 of file {P}: record 3 has mag_code " + std::to_string(950 + tables10.mag) +
           ", beyond its table " + tables10.counts(),
       record_refused(10, 3)},
      {"pm_ra_code beyond its table", Form::kBytes, false,
       [=](std::string& b) {
         // The escape code of the first entry past chunk 10's pm_table16,
         // in its record 0.
         const size_t r = record_at(b, 10, 0);
         const int code = 4096 + tables10.pm16;
         b[r + 11] = static_cast<char>((static_cast<uint8_t>(b[r + 11]) & 0xF0) | code >> 9);
         b[r + 12] = static_cast<char>(code >> 1);
         b[r + 13] = static_cast<char>((static_cast<uint8_t>(b[r + 13]) & 0x7F) | (code & 1) << 7);
       },
       "****Bad chunk 10 of file {P}: record 0 has pm_ra_code " + std::to_string(4096 + tables10.pm16) +
           ", beyond its table " + tables10.counts(),
       record_refused(10, 0)},
      // Guards the mend: a chunk naming another slot moved its stars to that
      // slot's right ascensions in silence.
      {"chunk header that lies about its chunk", Form::kBytes, false,
       [=](std::string& b) { b[static_cast<size_t>(chunk10) + 10] = 11; },
       "****Bad chunk 10 of file {P}: chunk_number 11, should be 10", chunk_refused(10)},
      {"18-byte chunk header that lies about its chunk", Form::kBytes, true,
       [](std::string& b) { b[chunk_at(b, 0) + 10] = 1; }, "****Bad chunk 0 of file {P}: chunk_number 1, should be 0",
       nothing()},
      // Guard the mends of records out of their place, which were listed where
      // they claimed to lie, or ended a walk or a slice early, in silence.
      {"record RA below the record before it", Form::kBytes, false,
       [=](std::string& b) {
         const size_t r = record_at(b, 10, 3);
         b[r] = b[r + 1] = b[r + 2] = static_cast<char>(0xFF);
       },
       "****Bad chunk 10 of file {P}: record 4 has RA ", record_refused(10, 4)},
      {"record RA of 360 degrees or more", Form::kBytes, false,
       [=](std::string& b) {
         const size_t r = record_at(b, 77, 0);
         b[r] = b[r + 1] = b[r + 2] = static_cast<char>(0xFF);
       },
       "****Bad chunk 77 of file {P}: record 0 has RA 1308622847 mas, 360 degrees or more", record_refused(77, 0)},
      {"record SPD outside its zone", Form::kBytes, false,
       [=](std::string& b) {
         const size_t r = record_at(b, 10, 3);
         b[r + 3] = b[r + 4] = static_cast<char>(0xFF);
         b[r + 5] = static_cast<char>(static_cast<uint8_t>(b[r + 5]) | 0xF8);
       },
       "****Bad chunk 10 of file {P}: record 3 has SPD offset 2097151, beyond the zone's band of 1800000 mas",
       record_refused(10, 3)},
      {"18-byte record RA of 360 degrees or more", Form::kBytes, true,
       [=](std::string& b) {
         const size_t c = chunk_at(b, 0);
         const size_t records = c + static_cast<size_t>(static_cast<uint8_t>(b[c + 8]) << 8 | static_cast<uint8_t>(b[c + 9]));
         const size_t r = records + 18 * static_cast<size_t>(first_of(10) - 1);
         b[r] = b[r + 1] = b[r + 2] = b[r + 3] = static_cast<char>(0xFF);
       },
       "****Bad chunk 0 of file {P}: record " + std::to_string(first_of(10) - 1) +
           " has RA 4294967295 mas, 360 degrees or more",
       std::nullopt},
      // Guards the mends of the numbering: these four were passed over in
      // silence, and the zone looked smaller or its stars misnumbered.
      {"first_number that breaks the numbering", Form::kBytes, false,
       [=](std::string& b) { put32(b, static_cast<size_t>(chunk10) + 4, first_of(10) + 1000); },
       "****Bad chunk 10 of file {P}: its first star is " + std::to_string(first_of(10) + 1000) +
           ", but the chunk before ends at star " + before10,
       // Every star is still listed, chunk 10's under the numbers it claims;
       // the number range stops at the first number above it.
       Listing{{everything().counts[kCone], last_of(9), kZoneStars, kWholeSkyLimit}}},
      {"a chunk emptied in the index", Form::kBytes, false, [=](std::string& b) { set_entry(b, 10, entry(z, 11)); },
       "****Bad chunk 11 of file {P}: its first star is " + std::to_string(first_of(11)) +
           ", but the chunk before ends at star " + before10,
       listing([](const StarRecord& s) { return slot_of(s) == 10; }, false)},
      {"last chunk cut short by its chunk_length", Form::kBytes, false,
       [=](std::string& b) { put32(b, chunk_at(z, 77), get32(z, chunk_at(z, 77)) - 17); },
       "****Bad chunk 77 of file {P}: its last star is 907, but zone 1 ends at star 908",
       listing([](const StarRecord& s) { return s.number == 908; }, false)},
      {"no chunk in the index at all", Form::kBytes, false,
       [=](std::string& b) {
         for (int k = 0; k < 80; ++k) set_entry(b, k, 400);
         b.resize(400);
       },
       "****File {P}: no chunk holds a star, but zone 1 has stars 1 to 908", nothing(),
       "****Bad VORN1 number 00000001, no chunk of zone 1 holds it"},
      {"18-byte chunk cut short", Form::kBytes, true, [](std::string& b) { b.resize(b.size() - 100); },
       "****Got " + std::to_string(f.bytes18.size() - 500) + "/" + std::to_string(f.bytes18.size() - 400) +
           " bytes, file: {P}",
       nothing()},
      {"zone file missing", Form::kMissing, false, nullptr, "****{P}: No such file or directory", nothing()},
      {"zone file is a directory", Form::kDirectory, false, nullptr, "****{P}: Is a directory", nothing()},
      // Guards the mend: a pipe with no writer held the run in open() for ever.
      {"zone file is a pipe nobody writes to", Form::kPipe, false, nullptr,
       "****File {P}: got 0/400 bytes, magic should start by", nothing()},
      {"zone file cannot be read", Form::kReadFails, false, nullptr, "****{P}: Input/output error", nothing()},
      {"zone file without read permission", Form::kNoPermission, false, nullptr, "****{P}: Permission denied",
       nothing()},
  };
}

TEST(HostileZoneFiles, EachDamageIsReportedAndTheRunGoesOnAsTheStoreSays) {
  ASSERT_EQ(static_cast<int32_t>(fixture().stars.size()), kZoneStars);
  for (const DamageCase& c : damage_cases()) {
    // The superuser reads any file whatever its permissions say.
    if (c.form == Form::kNoPermission && geteuid() == 0) continue;
    SCOPED_TRACE(c.name);
    // A run that hangs on a file is killed after a while: its status then
    // tells.
    expect_targets(c, {"/usr/bin/timeout", "-s", "KILL", "20"});
  }
}

// The sanitizers reserve far more address space than any limit a test
// could set, so the limit is tried in the plain build only.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// With the address space held to 256 MiB, a buffer for the claimed chunk
// could not be had at all: the same refusal then shows that the claim was
// weighed against the file's size before any memory was asked for.
TEST(HostileZoneFiles, AChunkClaimingGigabytesIsRefusedWithoutAllocatingIt) {
  if (kAddressSanitizer) GTEST_SKIP() << "address space cannot be limited under AddressSanitizer";
  const std::vector<std::string> limited = {"/bin/sh", "-c", "ulimit -v 262144 && exec \"$0\" \"$@\""};
  for (const DamageCase& c : damage_cases()) {
    if (std::string(c.name) == kGigabyteClaim) expect_targets(c, limited);
  }
}

}  // namespace

}  // namespace vorn
