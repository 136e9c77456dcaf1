// --jobs: answers spread over several workers must be the bytes one thread
// writes, on both streams, with the same status; a signal or a closed pipe
// mid-batch ends the run as it ends one thread's.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "e2e/catalogue_fixture.h"
#include "support/test_support.h"

namespace vorn {

namespace {

// Random centres inside the fixture's zones (1-4 near the pole, 59-63 mid
// sky), in the position styles a target line may take, with comment lines,
// blank lines and a quit line among them.
std::string mixed_cone_batch(unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> ra(0.0, 360.0), pole(-89.9, -88.2), mid(-60.9, -58.6), pick(0.0, 1.0);
  std::string text;
  char line[96];
  for (int i = 0; i < 120; ++i) {
    const double dec = pick(gen) < 0.3 ? pole(gen) : mid(gen);
    const double r = ra(gen);
    const double style = pick(gen);
    if (style < 0.05) {
      snprintf(line, sizeof line, "# comment %d", i);
    } else if (style < 0.08) {
      line[0] = '\0';
    } else if (style < 0.3) {
      // Sexagesimal: hours and degrees.
      const double h = r / 15.0, d = -dec;
      snprintf(line, sizeof line, "%02d %02d %05.2f -%02d %02d %04.1f", static_cast<int>(h),
               static_cast<int>(h * 60) % 60, std::fmod(h * 3600, 60.0), static_cast<int>(d),
               static_cast<int>(d * 60) % 60, std::fmod(d * 3600, 60.0));
    } else {
      snprintf(line, sizeof line, "%.6f %+.6f", r, dec);
    }
    text += line;
    text += '\n';
  }
  return text;
}

struct Case {
  const char* name;
  std::vector<std::string> args;
  std::string input;
};

std::vector<Case> cases() {
  const std::string cones = mixed_cone_batch(3);
  const std::string numbers = "1\n907\n0\n# between\n\n4000-4020\n27425434\n17000\n11999999-12000005\n";
  return {
      {"cones", {"-r", "6", "-m", "5000"}, cones},
      {"cones sexagesimal", {"-r", "6", "-e", "s"}, cones},
      {"cones mas with numbers", {"-r", "6", "-e", "mi"}, cones},
      {"cones projected", {"-r", "6", "-e", "x"}, cones},
      {"cones record limit", {"-r", "12", "-m", "7"}, cones},
      {"cones at an epoch", {"-r", "6", "--epoch", "2016.5"}, cones},
      {"cones in another frame", {"-r", "6", "--frame", "fk4"}, cones},
      {"cones with limits", {"-r", "9", "-lm", "12,16"}, cones},
      {"boxes", {"-bd", "0.3,0.1", "-e", "i"}, cones},
      {"a quit line ends the batch", {"-r", "6"}, cones.substr(0, cones.size() / 2) + "quit\n" + cones},
      {"star numbers, missing ones among them", {"-i"}, numbers},
      {"star numbers, the good ones", {"-e", "mi", "-i"}, "1\n907\n4000-4020\n17000\n# end\n"},
      {"zones", {"-m", "300", "-z"}, "1\n# next\n2\n60\n4\n"},
      {"zones, one missing", {"-m", "300", "-z"}, "1\n5\n2\n"},
      // Answers past the size a worker holds are written while they grow.
      {"zones, long listings", {"-m", "25000", "-z"}, "60\n3\n61\n"},
      {"whole sky", {"-whole"}, ""},
      {"whole sky with a record limit", {"-whole", "-m", "50"}, ""},
      {"whole sky with a magnitude limit", {"-whole", "-lm", "10,14", "-e", "m"}, ""},
  };
}

void expect_same_as_one_thread(const std::vector<std::string>& args, const std::string& input, const std::string& root,
                               const std::string& what) {
  auto run = [&](const std::vector<std::string>& jobs) {
    std::vector<std::string> argv = {VORN_EXE};
    argv.insert(argv.end(), jobs.begin(), jobs.end());
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv, input, {"VORNroot=" + root});
  };
  const RunResult one = run({"--jobs", "1"});
  ASSERT_FALSE(one.out.empty()) << what;
  for (const std::vector<std::string>& jobs : {std::vector<std::string>{"--jobs", "4"},
                                               std::vector<std::string>{"--jobs", "2"}, std::vector<std::string>{}}) {
    const std::string label = what + (jobs.empty() ? " (default)" : " --jobs " + jobs[1]);
    const RunResult many = run(jobs);
    EXPECT_EQ(many.status, one.status) << label;
    EXPECT_TRUE(many.out == one.out) << label << ": standard output differs";
    EXPECT_EQ(many.err, one.err) << label;
  }
}

TEST(Jobs, EveryTargetKindAndStyleGivesTheBytesOfOneThread) {
  for (const Case& c : cases()) expect_same_as_one_thread(c.args, c.input, fixture_root(), c.name);
}

// Guards the mend: echoed lines are done when queued and wake no worker,
// so the writer could write them, and the reader fill their ring slots
// with new targets, while the idle workers' place still pointed at them;
// the workers then took a newer target from such a slot as well as in its
// own turn: a target answered twice (by two workers at once), another lost.
// More echoed lines in a row than the ring holds open that window.
TEST(Jobs, EchoedLinesBehindTheHeadNeverHandAWorkerANewerJobTwice) {
  const std::string cones = mixed_cone_batch(11);
  std::string batch;
  size_t from = 0;
  while (from < cones.size()) {
    const size_t end = cones.find('\n', from);
    for (int i = 0; i < 40; ++i) batch += "# between\n";
    batch.append(cones, from, end - from + 1);
    from = end + 1;
  }
  expect_same_as_one_thread({"-r", "2"}, batch, fixture_root(), "comments between the targets");
}

// A zone cut short in its middle: its chunks past the cut are reported where
// one thread reports them, and the run ends with the catalogue-fault status.
TEST(Jobs, ADamagedZoneGivesTheMessagesAndStatusOfOneThread) {
  TempDir dir;
  for (int zone : kFixtureZones) {
    char name[16];
    snprintf(name, sizeof name, "/z%03d.bin", zone);
    std::string bytes = read_file(fixture_root() + name);
    if (zone == 61) bytes.resize(bytes.size() / 2);
    write_file(dir.path + name, bytes);
  }
  const std::string cones = mixed_cone_batch(5);
  expect_same_as_one_thread({"-r", "6"}, cones, dir.path, "cones");
  expect_same_as_one_thread({"-z"}, "60\n61\n62\n", dir.path, "zones");
  const RunResult r = run_program({VORN_EXE, "--jobs", "3", "-r", "6"}, cones, {"VORNroot=" + dir.path});
  EXPECT_EQ(r.status, 74);
  EXPECT_NE(r.err.find("z061.bin"), std::string::npos) << r.err;
}

// The workers' engines each keep their zone files open, and the table of
// descriptors is grown for them before they start: under a small limit on
// descriptors the engines give theirs back and open again, and the run still
// writes the bytes of one thread, without a message.
TEST(Jobs, FewDescriptorsGiveTheBytesOfOneThread) {
#ifdef VORN_TEST_UNDER_ASAN
  GTEST_SKIP() << "the sanitizers' checks open descriptors of their own, which a small limit takes away";
#endif
  const std::string cones = mixed_cone_batch(7);
  const std::string zones = "1\n2\n3\n4\n60\n61\n62\n1\n3\n";
  struct Batch {
    std::vector<std::string> args;
    const std::string& input;
  } batches[] = {{{"-r", "6"}, cones}, {{"-m", "30", "-z"}, zones}};
  for (const char* limit : {"5", "8", "12"}) {
    for (const Batch& b : batches) {
      auto run = [&](const char* jobs) {
        std::vector<std::string> argv = {"/bin/sh", "-c", std::string("ulimit -n ") + limit + " && exec \"$0\" \"$@\"",
                                         VORN_EXE, "--jobs", jobs};
        argv.insert(argv.end(), b.args.begin(), b.args.end());
        return run_program(argv, b.input, {"VORNroot=" + fixture_root()});
      };
      const RunResult one = run("1");
      const RunResult many = run("3");
      const std::string label = std::string("ulimit -n ") + limit + ", " + b.args.back();
      ASSERT_FALSE(one.out.empty()) << label;
      EXPECT_EQ(one.err, "") << label;
      EXPECT_EQ(many.status, one.status) << label;
      EXPECT_TRUE(many.out == one.out) << label << ": standard output differs";
      EXPECT_EQ(many.err, one.err) << label;
    }
  }
}

TEST(Jobs, BadValuesAreRefusedWithTheUsage) {
  for (const char* value : {"0", "-1", "x", "2x", "", "257", "99999999999"}) {
    const RunResult r = run_vorn({"--jobs", value, "-c", "0 -89"});
    EXPECT_EQ(r.status, 1) << value;
    EXPECT_EQ(r.err.rfind(std::string("****Bad value for --jobs: '") + value + "'", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("Usage: vorn"), std::string::npos) << value;
    EXPECT_EQ(r.out, "") << value;
  }
  EXPECT_EQ(run_vorn({"--jobs"}).err.rfind("****Missing value after --jobs", 0), 0u);
}

int wait_status(pid_t pid) {
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

// A batch of cones wide enough that the workers are busy for a while.
std::string long_batch() {
  std::string text;
  for (int i = 0; i < 8; ++i) text += mixed_cone_batch(static_cast<unsigned>(100 + i));
  return text;
}

struct Interrupted {
  int status;
  std::string out;
};

// Starts vorn with the batch on a pipe that stays open, reads `read_first`
// bytes of its output, then sends `signo` (or, with signo 0, closes the
// output pipe and reads no more).
Interrupted interrupt_batch(const std::vector<std::string>& args, size_t read_first, int signo) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return {-1, ""};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[0]);
    close(in[1]);
    close(out[0]);
    close(out[1]);
    std::vector<std::string> argv = {VORN_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    exec_in_child(argv, {"VORNroot=" + fixture_root()});
  }
  close(in[0]);
  close(out[1]);
  signal(SIGPIPE, SIG_IGN);
  const std::string batch = long_batch();
  // The batch goes in from a child of its own, so that a full pipe never
  // holds this process; the input stays open until the run has ended.
  const pid_t feeder = fork();
  if (feeder == 0) {
    // The output's read end is the test's alone: with a copy here, a closed
    // pipe would not be closed.
    close(out[0]);
    ssize_t ignored = write(in[1], batch.data(), batch.size());
    (void)ignored;
    pause();
    _exit(0);
  }
  Interrupted r{-1, ""};
  char buf[65536];
  while (r.out.size() < read_first) {
    const ssize_t got = read(out[0], buf, sizeof buf);
    if (got <= 0) break;
    r.out.append(buf, static_cast<size_t>(got));
  }
  if (signo != 0) {
    kill(pid, signo);
    for (;;) {
      const ssize_t got = read(out[0], buf, sizeof buf);
      if (got <= 0) break;
      r.out.append(buf, static_cast<size_t>(got));
    }
  }
  close(out[0]);
  r.status = wait_status(pid);
  kill(feeder, SIGKILL);
  wait_status(feeder);
  close(in[1]);
  return r;
}

TEST(Jobs, ASignalMidBatchEndsWithAPrefixOfTheAnswerAndItsNumber) {
  const RunResult whole = run_vorn({"--jobs", "1", "-r", "6"}, long_batch());
  for (const char* jobs : {"1", "4"}) {
    const Interrupted r = interrupt_batch({"--jobs", jobs, "-r", "6"}, 200000, SIGTERM);
    EXPECT_EQ(r.status, SIGTERM) << jobs;
    ASSERT_FALSE(r.out.empty()) << jobs;
    EXPECT_EQ(r.out.back(), '\n') << jobs;
    EXPECT_TRUE(whole.out.compare(0, r.out.size(), r.out) == 0) << jobs << ": not a prefix of the whole answer";
  }
}

TEST(Jobs, AClosedPipeMidBatchEndsAsWithOneThread) {
  for (const char* jobs : {"1", "4"}) {
    const Interrupted r = interrupt_batch({"--jobs", jobs, "-r", "6"}, 100000, 0);
    EXPECT_EQ(r.status, SIGPIPE) << jobs;
  }
}

}  // namespace

}  // namespace vorn
