// The vorn-mkcat program: options, messages, and the files it writes.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_support.h"
#include "tools/mkcat/generator.h"

namespace vorn {

namespace {

RunResult mkcat(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {VORN_MKCAT_EXE};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_program(argv);
}

TEST(Mkcat, UsageAndOptionErrors) {
  TempDir dir;
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err_start;   // or, for status 0, the start of standard output
  } cases[] = {
      {{"-h"}, 0, "Usage: vorn-mkcat"},
      {{}, 1, "****vorn-mkcat: give one output directory\nUsage: vorn-mkcat"},
      {{dir.path, dir.path}, 1, "****vorn-mkcat: give one output directory\n"},
      {{"-z", "0", dir.path}, 1, "****vorn-mkcat: bad zone list: 0\nUsage:"},
      {{"-z", "none", dir.path}, 1, "****vorn-mkcat: bad zone list: none\n"},
      {{"-L", "1-x", dir.path}, 1, "****vorn-mkcat: bad zone list: 1-x\n"},
      {{"-s", "x", dir.path}, 1, "****vorn-mkcat: bad seed: x\n"},
      {{"-s", "-1", dir.path}, 1, "****vorn-mkcat: bad seed: -1\n"},
      {{"--check"}, 1, "****vorn-mkcat: give one catalogue directory\nUsage: vorn-mkcat"},
      {{"--check", "-s", "2", dir.path}, 1, "****vorn-mkcat: -L and -s have no meaning with --check\n"},
      {{"-L", "none", "--check", dir.path}, 1, "****vorn-mkcat: -L and -s have no meaning with --check\n"},
      {{"--check", "-z", "170", dir.path}, 1, "****vorn-mkcat: bad zone list: 170\n"},
      {{"--check", dir.path + "/none"}, 1, "****vorn-mkcat: can't check " + dir.path + "/none: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    RunResult r = mkcat(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    const std::string& text = c.status == 0 ? r.out : r.err;
    EXPECT_EQ(text.rfind(c.err_start, 0), 0u) << text;
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path)) << "nothing is written after an option error";
}

TEST(Mkcat, RefusesADirectoryItCannotWrite) {
  TempDir dir;
  write_file(dir.path + "/plain", "x");
  RunResult r = mkcat({"-z", "169", dir.path + "/plain/cat"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "****Can't create the catalogue directory " + dir.path + "/plain/cat: Not a directory\n");
  r = mkcat({"-z", "169", dir.path + "/plain"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "****Can't write zone files in " + dir.path + "/plain: Not a directory\n");
}

TEST(Mkcat, WritesTheListedZonesAsTheLibraryPlansThem) {
  TempDir dir;
  std::string out = dir.path + "/cat";
  RunResult r = mkcat({"-z", "168-169", "-s", "7", "-L", "168", out});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "") << "no progress bar when standard error is no terminal";
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(out)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"z168.bin", "z169.bin"}));
  GenConfig cfg;
  cfg.seed = 7;
  cfg.auto_long = false;
  cfg.long_zones = {168};
  for (int zone : {168, 169}) {
    ZonePlan plan = plan_zone(cfg, zone);
    EXPECT_EQ(read_file(out + "/z" + std::to_string(zone) + ".bin"), std::string(plan.bytes.begin(), plan.bytes.end()));
  }
  EXPECT_EQ(read_file(out + "/z168.bin").substr(7, 2), "18");
  EXPECT_EQ(read_file(out + "/z169.bin").substr(7, 2), "17");
}

}  // namespace

}  // namespace vorn
