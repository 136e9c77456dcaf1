// The exit status of a run that met a catalogue fault. Such a run prints
// what it could read and its messages, as always, but ends with its own
// status, so that a script can tell a damaged or missing catalogue from an
// empty answer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "driver/query_loop.h"
#include "e2e/hostile_catalogue.h"
#include "store/store.h"
#include "support/test_support.h"

namespace vorn {

namespace {

enum class Fault { kMissingZone, kUnreadableZone, kDamagedChunk };
struct FaultCase {
  const char* name;
  Fault fault;
};
const FaultCase kFaults[] = {
    {"zone file missing", Fault::kMissingZone},
    {"zone file unreadable", Fault::kUnreadableZone},
    {"every chunk damaged", Fault::kDamagedChunk},
};

// Each target reads zone 1 and nothing else, and lists stars from it while
// the zone is sound.
struct TargetCase {
  const char* name;
  std::vector<std::string> args;
};
const TargetCase kTargets[] = {
    {"cone", {"-c", "0 -90", "-rd", "0.49"}},
    {"number", {"-i", "1"}},
    {"range", {"-i", "1,907"}},
    {"zone", {"-z", "1"}},
    {"whole", {"-whole", "-m", "907"}},
};

// Puts zone 1 with the fault under `root`.
void place(Fault fault, const std::string& root) {
  const std::string path = root + "/z001.bin";
  std::string bytes = zone1().bytes17;
  switch (fault) {
    case Fault::kMissingZone:
      break;
    case Fault::kUnreadableZone:
      // Opens, but reading at offset 0 (an address never mapped) fails.
      symlink("/proc/self/mem", path.c_str());
      break;
    case Fault::kDamagedChunk: {
      // The records_offset of every chunk, far beyond its chunk_length.
      constexpr size_t kIndexAt = 80;
      constexpr size_t kChunkSlots = 78;
      auto entry = [&bytes](size_t k) {
        size_t at = 0;
        for (size_t i = 0; i < 4; ++i) at = at << 8 | static_cast<uint8_t>(bytes[kIndexAt + 4 * k + i]);
        return at;
      };
      for (size_t k = 0; k < kChunkSlots; ++k) {
        if (entry(k) == entry(k + 1)) continue;
        bytes[entry(k) + 8] = static_cast<char>(0xFF);
        bytes[entry(k) + 9] = static_cast<char>(0xFF);
      }
      write_file(path, bytes);
      break;
    }
  }
}

// The identification and header lines of a target's answer, then its
// summary with nothing read.
std::string empty_answer(const std::string& sound_out) {
  const std::vector<std::string> lines = lines_of(sound_out);
  return lines.at(0) + "\n" + lines.at(1) + "\n#--- 0 matches (0 tested)\n";
}

RunResult run_on(const std::string& root, const std::vector<std::string>& args, const std::string& input = "") {
  std::vector<std::string> argv = {VORN_EXE};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_program(argv, input, {"VORNroot=" + root});
}

// Guards the mend: a run that could not read the catalogue printed its
// "****" message and ended with status 0.
TEST(CatalogueFaultStatus, AFailedCatalogueIsNeverReportedAsSuccess) {
  for (const TargetCase& t : kTargets) {
    const RunResult sound = run_on(zone1().root, t.args);
    ASSERT_EQ(sound.status, 0) << t.name << "\n" << sound.err;
    ASSERT_GT(record_lines(sound.out), 0) << t.name;
    for (const FaultCase& f : kFaults) {
      const std::string what = std::string(f.name) + ", " + t.name + " target";
      TempDir root;
      place(f.fault, root.path);
      const RunResult r = run_on(root.path, t.args);
      EXPECT_EQ(r.status, kExitCatalogueFault) << what << "\n" << r.err;
      EXPECT_EQ(r.out, empty_answer(sound.out)) << what;
      EXPECT_NE(r.err.find("****"), std::string::npos) << what;
      EXPECT_TRUE(only_messages(r.err)) << what << "\n" << r.err;
    }
  }
}

TEST(CatalogueFaultStatus, AFaultInAnyTargetDecidesTheStatusOfTheRun) {
  TempDir root;
  write_file(root.path + "/z001.bin", zone1().bytes17);
  // Star 1 is found, then zone 2 (no file) is asked for, then star 2.
  const RunResult r = run_on(root.path, {"-i"}, "1\n" + std::to_string(zone_start[1]) + "\n2\n");
  EXPECT_EQ(r.status, kExitCatalogueFault) << r.err;
  EXPECT_EQ(record_lines(r.out), 2);
}

// A zone or star number outside the catalogue is the user's error: it is
// reported, but the catalogue did not fail.
TEST(CatalogueFaultStatus, NumbersOutsideTheCatalogueAreNoCatalogueFault) {
  const RunResult zones = run_on(zone1().root, {"-z"}, "0\n170\n");
  EXPECT_EQ(zones.status, 0) << zones.err;
  EXPECT_NE(zones.err.find("z170.bin: No such file or directory"), std::string::npos) << zones.err;
  const RunResult numbers = run_on(zone1().root, {"-i", "27425434"});
  EXPECT_EQ(numbers.status, 0) << numbers.err;
  EXPECT_NE(numbers.err.find("++++Bad VORN1 number 27425434"), std::string::npos) << numbers.err;
}

const std::string kHintStart = "****No zone file (z001.bin to z169.bin) in ";
const std::string kHintEnd = ": name the catalogue folder with VORNroot or -R\n";

TEST(CatalogueFaultStatus, ARootWithoutZoneFilesIsNamedOnceWithHowToNameAnother) {
  TempDir root;
  const RunResult r = run_on(root.path, {"-i"}, "1\n2\n");
  EXPECT_EQ(r.status, kExitCatalogueFault);
  // Said once, after the first target's message.
  const std::string missing_zone = "****" + root.path + "/z001.bin: No such file or directory\n";
  EXPECT_EQ(r.err, missing_zone + kHintStart + root.path + kHintEnd + missing_zone);

  // -R names the folder that was searched as well.
  const std::string missing = root.path + "/no-such-folder";
  const RunResult by_option = run_program({VORN_EXE, "-R", missing, "-z", "5"});
  EXPECT_EQ(by_option.status, kExitCatalogueFault);
  EXPECT_NE(by_option.err.find(kHintStart + missing + kHintEnd), std::string::npos) << by_option.err;
}

TEST(CatalogueFaultStatus, ACatalogueMissingOneZoneGetsNoRootHint) {
  const RunResult r = run_on(zone1().root, {"-z", "2"});
  EXPECT_EQ(r.status, kExitCatalogueFault);
  EXPECT_NE(r.err.find("z002.bin: No such file or directory"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find(kHintStart), std::string::npos) << r.err;
}

}  // namespace

}  // namespace vorn
