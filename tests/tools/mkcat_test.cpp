// The vorn-mkcat program: options, messages, and the files it writes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "support/test_support.h"
#include "tools/mkcat/generator.h"

namespace vorn {

namespace {

// Runs the built vorn-mkcat with the given arguments after the program path. The result holds its
// exit status and both output streams, as run_program reports them.
RunResult mkcat(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {VORN_MKCAT_EXE};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_program(argv);
}

// Returns a directory's entry names sorted, so tests can compare them with a fixed list whatever
// order the iterator yields. A leftover temporary file shows up as an extra name.
std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// All cases share one empty directory, and several name it as the output; the check after the loop
// proves none of them wrote into it. Only the start of the text is compared, so usage lines after
// the message may change.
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
    // Help is the one case with status 0, and its usage goes to standard output; every refusal is
    // read from standard error. rfind at position 0 returns 0 only when the text begins with the
    // expected start.
    const std::string& text = c.status == 0 ? r.out : r.err;
    EXPECT_EQ(text.rfind(c.err_start, 0), 0u) << text;
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path)) << "nothing is written after an option error";
}

// A regular file called plain blocks both paths. Below it, the catalogue directory cannot be made;
// named itself, no zone file can be written in it. Each message shows the step at which the
// program stopped.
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

// The test's GenConfig repeats the arguments (seed 7, automatic choice off, only 168 long), so
// plan_zone gives the bytes each file must hold. Zone 169 shares that config without being listed
// as long.
TEST(Mkcat, WritesTheListedZonesAsTheLibraryPlansThem) {
  TempDir dir;
  std::string out = dir.path + "/cat";
  RunResult r = mkcat({"-z", "168-169", "-s", "7", "-L", "168", out});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "") << "no progress bar when standard error is no terminal";
  EXPECT_EQ(names_in(out), (std::vector<std::string>{"manifest.txt", "z168.bin", "z169.bin"}));
  GenConfig cfg;
  cfg.seed = 7;
  cfg.auto_long = false;
  cfg.long_zones = {168};
  for (int zone : {168, 169}) {
    ZonePlan plan = plan_zone(cfg, zone);
    EXPECT_EQ(read_file(out + "/z" + std::to_string(zone) + ".bin"), std::string(plan.bytes.begin(), plan.bytes.end()));
  }
  // These fixed characters at offset 7 are not taken from plan_zone, so a change that moves the
  // library and the program together still fails here.
  EXPECT_EQ(read_file(out + "/z168.bin").substr(7, 2), "18");
  EXPECT_EQ(read_file(out + "/z169.bin").substr(7, 2), "17");
}

// Guards the mend: a write that failed half way left a cut zone file, which
// still opens, in place of the good one.
TEST(Mkcat, AFailedWriteLeavesTheOldZoneFileAsItWas) {
  TempDir dir;
  // Listing zone 100 as long gives a file over 2 MiB, so the later rewrite must cross the 1 MiB
  // limit.
  ASSERT_EQ(mkcat({"-q", "-z", "100", "-L", "100", dir.path}).status, 0);
  const std::string path = dir.path + "/z100.bin";
  const std::string good = read_file(path);
  ASSERT_GT(good.size(), 2048u * 1024u);
  // A file size limit of 1 MiB (in 512- or 1024-byte blocks, as the shell
  // counts) stands for a full disk: the write past it fails with EFBIG.
  const std::string script = "trap '' XFSZ; ulimit -f 1024 && exec \"$0\" \"$@\"";
  // The shell sets the limit, then replaces itself with vorn-mkcat, passing $0 and the remaining
  // arguments. SIGXFSZ stays ignored across exec, so the oversized write fails with EFBIG instead
  // of killing the process.
  RunResult r = run_program({"/bin/sh", "-c", script, VORN_MKCAT_EXE, "-q", "-z", "100", "-s", "2", dir.path});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "****Can't write " + path + ": File too large\n");
  EXPECT_EQ(read_file(path), good);
  EXPECT_EQ(names_in(dir.path), (std::vector<std::string>{"manifest.txt", "z100.bin"})) << "the temporary file is removed";
}

// Guards the mend: a symbolic link in the zone file's place had its target
// overwritten.
TEST(Mkcat, AZoneFileThatIsASymlinkIsReplacedNotWrittenThrough) {
  TempDir dir;
  const std::string out = dir.path + "/cat";
  const std::string target = dir.path + "/precious";
  write_file(target, "not a zone file");
  // The directory is made by hand so z169.bin can be a link to a file outside it before the
  // program runs.
  ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
  ASSERT_EQ(symlink(target.c_str(), (out + "/z169.bin").c_str()), 0);
  RunResult r = mkcat({"-q", "-z", "169", out});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(target), "not a zone file");
  EXPECT_FALSE(std::filesystem::is_symlink(out + "/z169.bin"));
  // A default GenConfig matches a run given only -q and -z 169, so the new regular file must hold
  // that zone's default plan.
  const ZonePlan plan = plan_zone(GenConfig{}, 169);
  EXPECT_EQ(read_file(out + "/z169.bin"), std::string(plan.bytes.begin(), plan.bytes.end()));
  EXPECT_EQ(names_in(out), (std::vector<std::string>{"manifest.txt", "z169.bin"}));
}

}  // namespace

}  // namespace vorn
