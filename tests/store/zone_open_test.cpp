// Initialisation, opening and validating zone files, and closing.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/run_state.h"
#include "core/settings.h"
#include "store_test_support.h"

namespace vorn {

namespace {

// Every magic refusal ends with this text; the cases put it after the "got N/400 bytes, " count.
const char kMagicMessageTail[] = "magic should start by\n\"#VORN1-17#12-1234(80chunks)#1998#750: Z\"\n";

class ZoneOpenTest : public testing::Test, public TestEngine {
 protected:
  void SetUp() override {
    // The store reads an empty temporary folder. The fixture's zone 5 bytes are kept so that each
    // test can write its own variant of z005.bin there.
    use_catalogue(store, dir_.path);
    original_ = read_file(fixture_dir() + "/z005.bin");
  }
  void TearDown() override { store_reset(store); }

  // Zone 5 of the fixture with `bytes` written over it from position `at`.
  void write_zone5(const std::string& bytes, size_t at = 0, size_t keep = std::string::npos) {
    // `keep` is applied first (npos keeps the whole file), then `bytes` overwrites that many bytes
    // from `at` without shifting the rest. For example, ("X", 20) changes only byte 20, and ("",
    // 0, 399) leaves the file one byte short of the 400 the header needs.
    std::string file = original_.substr(0, keep);
    file.replace(at, bytes.size(), bytes);
    write_file(path5(), file);
  }
  std::string path5() const { return dir_.path + "/z005.bin"; }

  TempDir dir_;
  std::string original_;
};

// With VORNroot unset the root is "/VORN". A short root gets a 128-byte path buffer, while the
// 200-character root gets 220 bytes, twenty more than its length.
TEST_F(ZoneOpenTest, RootAndPathBufferComeFromVORNroot) {
  struct Case {
    const char* root;   // null: VORNroot unset
    const char* path7;
    size_t capacity;
  } cases[] = {
      {nullptr, "/VORN/z007.bin", 128},
      {"/data/cat", "/data/cat/z007.bin", 128},
  };
  for (const Case& c : cases) {
    // The reset makes the next open read VORNroot again; the later store_init calls show that,
    // without a reset, the root read first is kept.
    store_reset(store);
    if (c.root == nullptr) {
      unsetenv("VORNroot");
    } else {
      setenv("VORNroot", c.root, 1);
    }
    // Zone 7 does not exist under either root, so the open fails, but only after the path has been
    // built, which is what the case checks.
    Printed p = capture([&] { EXPECT_EQ(vorn_zopen(store, 7), -1); });
    EXPECT_STREQ(store.path, c.path7);
    EXPECT_EQ(store.path_capacity, c.capacity);
    EXPECT_EQ(p.err, std::string("****") + c.path7 + ": No such file or directory\n");
  }
  std::string long_root(200, 'r');
  long_root[0] = '/';
  store_reset(store);
  setenv("VORNroot", long_root.c_str(), 1);
  ASSERT_EQ(store_init(store), 0);
  EXPECT_EQ(store.path_capacity, 220u);
  setenv("VORNroot", "/elsewhere", 1);
  ASSERT_EQ(store_init(store), 0);
  EXPECT_EQ(std::string(store.root), long_root) << "the root is read once";
}

TEST_F(ZoneOpenTest, VerboseInitialisationReportsTheSwapType) {
  store_reset(store);
  store.run->settings.run_flags = kRunVerbose;
  Printed p = capture([&] { EXPECT_EQ(store_init(store), 0); });
  const uint16_t probe = 1;
  // The first byte of the value 1 is 1 only on a little-endian host; there, swap type 2 is
  // expected, and elsewhere 0 with no message.
  bool little = *reinterpret_cast<const uint8_t*>(&probe) == 1;
  EXPECT_EQ(p.err, little ? "#...swapping type=2\n" : "");
  EXPECT_EQ(store.swap_type, little ? 2 : 0);
}

TEST_F(ZoneOpenTest, OpeningTheOpenZoneAgainReadsNothing) {
  write_zone5("");
  ASSERT_EQ(store_init(store), 0);
  store.run->settings.run_flags = kRunVerbose;
  Printed p = capture([&] {
    EXPECT_EQ(vorn_zopen(store, 5), 0);
    EXPECT_EQ(vorn_zopen(store, 5), 0);
  });
  // The second vorn_zopen(5) prints its trace line but no vorn_fopen line: the open zone is
  // reused.
  EXPECT_EQ(p.out, "#...vorn_zopen(z005)\n#...vorn_fopen(" + path5() + ")\n#...vorn_zopen(z005)\n");
  EXPECT_EQ(store.zone, 5);
  EXPECT_EQ(store.record_length, kRecordLength17);
  EXPECT_STREQ(store.header.text, "#VORN1-17#12-1234(80chunks)#1998#750: Z005 synthetic zone");
}

TEST_F(ZoneOpenTest, RefusesFilesThatAreNoZoneFiles) {
  struct Case {
    const char* what;
    std::string bytes;
    size_t at;
    size_t keep;
    std::string message;   // after "****File <path>: "
  } cases[] = {
      {"399 bytes", "", 0, 399, "got 399/400 bytes, " + std::string(kMagicMessageTail)},
      {"a wrong first byte", "X", 0, std::string::npos, "got 400/400 bytes, " + std::string(kMagicMessageTail)},
      {"a wrong byte 20", "X", 20, std::string::npos, "got 400/400 bytes, " + std::string(kMagicMessageTail)},
      {"a wrong byte 38", "z", 38, std::string::npos, "got 400/400 bytes, " + std::string(kMagicMessageTail)},
      {"record length 19", "9", 8, std::string::npos, "record length 19, should be 17 or 18\n"},
      {"record length 1", "x", 8, std::string::npos, "record length 1, should be 17 or 18\n"},
      {"zone 0", "0\r", 39, std::string::npos, "zone 0 in its header, should be 1 to 169\n"},
      {"zone 170", "170\r", 39, std::string::npos, "zone 170 in its header, should be 1 to 169\n"},
      {"a huge zone", "99999999999999\r", 39, std::string::npos, "zone 2147483647 in its header, should be 1 to 169\n"},
      {"no zone number", "\r", 39, std::string::npos, "zone 0 in its header, should be 1 to 169\n"},
  };
  for (const Case& c : cases) {
    write_zone5(c.bytes, c.at, c.keep);
    int result = 0;
    Printed p = capture([&] { result = vorn_zopen(store, 5); });
    EXPECT_EQ(result, -1) << c.what;
    EXPECT_EQ(p.err, "****File " + path5() + ": " + c.message) << c.what;
    // A refused file leaves no zone recorded and no descriptor open.
    EXPECT_EQ(store.zone, -1) << c.what;
    EXPECT_EQ(store.fd, -1) << c.what;
  }
}

// Guards the mend: an empty file was reported through the system's error
// text for a read that failed, which reads "Success".
TEST_F(ZoneOpenTest, EmptyZoneFileIsNotReportedAsSuccess) {
  write_file(path5(), "");
  Printed p = capture([&] { EXPECT_EQ(vorn_zopen(store, 5), -1); });
  EXPECT_EQ(p.err, "****File " + path5() + ": got 0/400 bytes, " + kMagicMessageTail);
}

// Leading zeros, a leading space, a plus sign and text after the number all still read as zone 5.
TEST_F(ZoneOpenTest, ReadsTheRecordLengthAndZoneNumberAsDecimals) {
  struct Case {
    std::string bytes;
    size_t at;
    int record_length;
  } cases[] = {
      {"005\r", 39, 17}, {"5\r", 39, 17}, {" 5 text\r", 39, 17}, {"+5\r", 39, 17}, {"8", 8, 18},
  };
  for (const Case& c : cases) {
    write_zone5(c.bytes, c.at);
    // The close is needed because opening the zone that is already open would not reread the
    // changed header.
    store_close(store);
    ASSERT_EQ(vorn_zopen(store, 5), 0) << c.bytes;
    EXPECT_EQ(store.zone, 5) << c.bytes;
    EXPECT_EQ(store.record_length, c.record_length) << c.bytes;
  }
}

// Guards the mend: a file whose header names another zone than its name
// made the whole-catalogue walk go back to an earlier zone for ever.
TEST_F(ZoneOpenTest, ZoneFileHoldingAnotherZoneIsRefused) {
  // The file is named z005 but its header says 6, so the open is refused even though 6 is a valid
  // zone.
  write_zone5("6\r", 39);
  Printed p = capture([&] { EXPECT_EQ(vorn_zopen(store, 5), -1); });
  EXPECT_EQ(p.err, "****File " + path5() + ": zone 6 in its header, should be 5\n");
  EXPECT_EQ(store.zone, -1);
}

// Guards the mend: with no zone open the open zone's number is -1, and a
// request for zone -1 was taken as a request for the open zone.
TEST_F(ZoneOpenTest, ZoneMinusOneWithNoZoneOpenIsNotTakenAsOpen) {
  // A path is built for -1 ("z-01.bin") and the open fails on the missing file, rather than
  // succeeding as if zone -1 were the open zone.
  Printed p = capture([&] { EXPECT_EQ(vorn_zopen(store, -1), -1); });
  EXPECT_EQ(p.err, "****" + dir_.path + "/z-01.bin: No such file or directory\n");
}

TEST_F(ZoneOpenTest, AFailedOpenClosesThePreviousZone) {
  write_zone5("");
  ASSERT_EQ(vorn_zopen(store, 5), 0);
  ASSERT_EQ(read_chunk(store, 3), 0);
  // Zone 6 is not in the temporary folder; the failed open must leave no trace of zone 5 or its
  // loaded chunk 3.
  Printed p = capture([&] { EXPECT_EQ(vorn_zopen(store, 6), -1); });
  EXPECT_EQ(store.zone, -1);
  EXPECT_EQ(store.chunk, -1);
  EXPECT_EQ(store.records_length, 0);
}

TEST_F(ZoneOpenTest, CloseClearsTheZoneAndChunkButKeepsTheBuffers) {
  write_zone5("");
  ASSERT_EQ(vorn_zopen(store, 5), 0);
  ASSERT_EQ(read_chunk(store, 3), 0);
  // The buffer's address is kept so that the test can show store_close frees neither it nor the
  // root.
  const uint8_t* buffer = store.buffer;
  store_close(store);
  EXPECT_EQ(store.zone, -1);
  EXPECT_EQ(store.chunk, -1);
  EXPECT_EQ(store.fd, -1);
  EXPECT_EQ(store.records_length, 0);
  EXPECT_EQ(store.cursor, 0);
  EXPECT_STREQ(store.header.text, "");
  EXPECT_EQ(store.buffer, buffer);
  EXPECT_NE(store.root, nullptr);
}

}  // namespace

}  // namespace vorn
