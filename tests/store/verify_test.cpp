// The store's verification of a zone file: faults come back as data, and
// the store prints only what it prints on a query too.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "store/store.h"
#include "store/verify.h"
#include "store/zone_format.h"
#include "store_test_support.h"
#include "support/test_engine.h"

namespace vorn {
namespace {

struct Collected {
  std::vector<ZoneFinding> findings;
  bool store_words = false;  // what the report answers
};

bool collect(void* user, const ZoneFinding& f) {
  Collected& c = *static_cast<Collected*>(user);
  c.findings.push_back(f);
  return c.store_words;
}

uint32_t get_be32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(b[at + i]);
  return v;
}

void put_be32(std::string& b, size_t at, uint32_t v) {
  for (size_t i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (24 - 8 * i));
}

// Byte offset of the first record of chunk `slot`.
size_t first_record(const std::string& b, int slot) {
  const size_t chunk = static_cast<size_t>(chunk_position(b, slot));
  const uint32_t records_offset = static_cast<uint32_t>(static_cast<uint8_t>(b[chunk + kRecordsOffsetAt])) << 8 |
                                  static_cast<uint8_t>(b[chunk + kRecordsOffsetAt + 1]);
  return chunk + records_offset;
}

constexpr int kZone = 12;   // 17-byte records, slots 0..2 empty
constexpr int kSlot = 20;

struct Case {
  const char* name;
  void (*damage)(std::string& b);
  VerifyAspect aspect;
  FindingKind kind;
  int slot;
  int record;
  const char* store_message;  // what the store prints of its own; null: nothing
};

TEST(VerifyZone, HandsEachFaultBackAsDataAndPrintsOnlyWhatAQueryWould) {
  TestEngine t;
  StoreState& store = t.store;
  const std::string sound = read_file(fixture_dir() + "/z012.bin");
  const uint32_t first_star = get_be32(sound, static_cast<size_t>(chunk_position(sound, kSlot)) + kFirstNumberAt);
  const Case cases[] = {
      {"sound", [](std::string&) {}, kAspectCount, FindingKind::kStoreReported, -1, -1, nullptr},
      {"first chunk inside the header", [](std::string& b) { put_be32(b, kIndexAt, kHeaderBytes - 1); },
       kAspectIndex, FindingKind::kFirstEntry, 0, -1, nullptr},
      {"first_number off by one",
       [](std::string& b) {
         const size_t at = static_cast<size_t>(chunk_position(b, kSlot)) + kFirstNumberAt;
         put_be32(b, at, get_be32(b, at) + 1);
       },
       // A load checks each chunk's numbers against the chunk before, as on a query.
       kAspectNumbers, FindingKind::kChunkStart, kSlot, -1, "****Bad chunk 20 of file "},
      {"magnitude escape beyond its table",
       [](std::string& b) {
         const size_t at = first_record(b, kSlot);
         b[at + 9] = static_cast<char>(0xFF);   // mag_code, bits 72..81: all ones
         b[at + 10] = static_cast<char>(b[at + 10] | 0xC0);
       },
       kAspectEscapes, FindingKind::kBadEscape, kSlot, 0, nullptr},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = sound;
    c.damage(bytes);
    write_file(dir.path + "/z012.bin", bytes);
    use_catalogue(store, dir.path);
    Collected collected;
    ZoneVerification v;
    int64_t faults = 0;
    Printed printed = capture([&] { faults = verify_zone(store, kZone, collect, &collected, &v); });
    if (c.store_message) {
      EXPECT_EQ(printed.err.rfind(c.store_message, 0), 0u) << printed.err;
    } else {
      EXPECT_EQ(printed.err, "");
    }
    EXPECT_EQ(faults, static_cast<int64_t>(collected.findings.size()));
    EXPECT_EQ(v.record_length, kRecordLength17);
    if (c.aspect == kAspectCount) {
      EXPECT_TRUE(collected.findings.empty());
      for (Verdict verdict : v.verdict) EXPECT_EQ(verdict, Verdict::kSound);
      continue;
    }
    ASSERT_EQ(collected.findings.size(), 1u);
    const ZoneFinding& f = collected.findings[0];
    EXPECT_EQ(f.aspect, c.aspect);
    EXPECT_EQ(f.kind, c.kind);
    EXPECT_EQ(f.slot, c.slot);
    EXPECT_EQ(f.record, c.record);
    EXPECT_EQ(v.verdict[c.aspect], Verdict::kFaulty);
    if (c.kind == FindingKind::kFirstEntry) {
      EXPECT_EQ(f.value, kHeaderBytes - 1);
      EXPECT_EQ(f.bound, kHeaderBytes);
      EXPECT_EQ(v.verdict[kAspectChunks], Verdict::kUnchecked) << "no chunk is read after an index fault";
    }
    if (c.kind == FindingKind::kChunkStart) {
      EXPECT_EQ(f.value, first_star + 1);
      EXPECT_EQ(f.bound, first_star);
    }
  }
}

// A bad escape code is the one finding the store describes itself, and only
// when the caller's report asks for it.
TEST(VerifyZone, DescribesABadEscapeInTheDecodersWordsOnlyWhenAsked) {
  TestEngine t;
  StoreState& store = t.store;
  std::string bytes = read_file(fixture_dir() + "/z012.bin");
  const size_t at = first_record(bytes, kSlot);
  bytes[at + 9] = static_cast<char>(0xFF);
  bytes[at + 10] = static_cast<char>(bytes[at + 10] | 0xC0);
  TempDir dir;
  write_file(dir.path + "/z012.bin", bytes);
  use_catalogue(store, dir.path);
  Collected collected;
  collected.store_words = true;
  ZoneVerification v;
  Printed printed = capture([&] { verify_zone(store, kZone, collect, &collected, &v); });
  EXPECT_NE(printed.err.find("****Bad chunk 20 of file " + dir.path + "/z012.bin: record 0 has mag_code 1023"),
            std::string::npos)
      << printed.err;
}

}  // namespace
}  // namespace vorn
