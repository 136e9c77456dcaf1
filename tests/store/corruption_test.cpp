// Generated zone files damaged byte by byte: whatever a file holds, the store
// reads only bytes it loaded, never hangs, and says what it refused.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "core/run_state.h"
#include "core/settings.h"
#include "store_test_support.h"

namespace vorn {

namespace {

// Opens zone 169, walks it to its end, then looks up a few of its stars.
void exercise_zone169(StoreState& store) {
  set_scan_scope(store, kScopeZone);
  if (vorn_zopen(store, 169) != 0) return;
  StarRecord rec{};
  int steps = 0;
  int r;
  while ((r = next_record(store, &rec)) == 1) {
    // A zone holds at most as many records as its bytes allow.
    ASSERT_LT(++steps, 5000) << "the walk does not end";
    ASSERT_EQ(rec.zone, 169);
  }
  ASSERT_TRUE(r == 0 || r == -1);
  for (int32_t n : {zone_start[168], zone_start[168] + 77, kCatalogueStars}) {
    if (seek_number(store, n) == 0) {
      // The record found may still carry an escape code that indexes no
      // table entry; it is then refused with a message.
      r = next_record(store, &rec);
      ASSERT_TRUE(r == 1 || r == -1);
      if (r == 1) {
        ASSERT_EQ(rec.number, n);
      }
    }
  }
  for (int32_t ra : {0, 600000000, kLastRa}) seek_ra(store, ra);
}

// Every line printed must be one of the store's messages.
void expect_only_store_messages(const std::string& err) {
  size_t from = 0;
  while (from < err.size()) {
    size_t end = err.find('\n', from);
    std::string line = err.substr(from, end - from);
    bool known = line.rfind("****", 0) == 0 || line.rfind("    (", 0) == 0 || line == "\"" + std::string(kMagic17) + "\"";
    ASSERT_TRUE(known) << "unexpected line \"" << line << "\"";
    from = end + 1;
  }
}

class CorruptionTest : public testing::TestWithParam<int>, public TestEngine {};

TEST_P(CorruptionTest, EveryDamagedByteIsReadSafely) {
  // Zone 169 in 17-byte records has many small chunks and empty slots among
  // them; in 18-byte records it is one chunk.
  TempDir dir;
  GenConfig cfg;
  cfg.auto_long = false;
  if (GetParam() == kRecordLength18) cfg.long_zones = {169};
  write_zones(cfg, {169}, dir.path);
  const std::string path = dir.path + "/z169.bin";
  const std::string original = read_file(path);
  use_catalogue(store, dir.path);
  // The damage is written over the one byte and undone afterwards, in place.
  int fd = open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  Printed p = capture([&] {
    exercise_zone169(store);
    const uint8_t damages[] = {0x00, 0xFF, 0x80};
    for (size_t at = 0; at < original.size(); ++at) {
      const uint8_t was = static_cast<uint8_t>(original[at]);
      for (uint8_t with : damages) {
        uint8_t now = with == 0x80 ? static_cast<uint8_t>(was ^ 0x80) : with;
        if (now == was) continue;
        ASSERT_EQ(pwrite(fd, &now, 1, static_cast<off_t>(at)), 1);
        store_close(store);
        exercise_zone169(store);
        if (HasFatalFailure()) {
          ADD_FAILURE() << "with byte " << at << " set to " << static_cast<int>(now);
          return;
        }
      }
      ASSERT_EQ(pwrite(fd, &was, 1, static_cast<off_t>(at)), 1);
    }
  });
  close(fd);
  expect_only_store_messages(p.err);
  store_reset(store);
}

INSTANTIATE_TEST_SUITE_P(RecordLengths, CorruptionTest, testing::Values(kRecordLength17, kRecordLength18));

}  // namespace

}  // namespace vorn
