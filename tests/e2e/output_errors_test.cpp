// Standard output that cannot take the answer: a full disk ends the run with
// a message and status 1, a reader that went away ends it quietly with the
// pipe signal's number, and a stop by a signal leaves only whole lines.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "driver/cli.h"
#include "e2e/hostile_catalogue.h"
#include "support/test_support.h"

namespace vorn {

namespace {

struct Outcome {
  int status = -1;  // exit status, or 128 + signal when killed
  std::string err;
};

// Runs vorn with `args`, standard input from /dev/null, standard output on
// `out_fd` and standard error into a file. With `ignore_sigpipe` the run
// starts with the pipe signal ignored, as some starters leave it.
Outcome run_with_stdout(const std::vector<std::string>& args, int out_fd, bool ignore_sigpipe,
                        const std::string& input = "") {
  TempDir dir;
  const std::string err_path = dir.path + "/stderr";
  const std::string in_path = dir.path + "/stdin";
  write_file(in_path, input);
  const std::string root = zone1().root;
  pid_t pid = fork();
  if (pid == 0) {
    int in_fd = open(in_path.c_str(), O_RDONLY);
    int err_fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in_fd, 0);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    signal(SIGPIPE, ignore_sigpipe ? SIG_IGN : SIG_DFL);
    std::vector<std::string> argv = {VORN_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    exec_in_child(argv, {"VORNroot=" + root});
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  Outcome o;
  o.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  o.err = read_file(err_path);
  return o;
}

// Standard output on a pipe whose reading end is already closed.
Outcome run_into_closed_pipe(const std::vector<std::string>& args, bool ignore_sigpipe, const std::string& input = "") {
  int fds[2];
  if (pipe(fds) != 0) return {};
  close(fds[0]);
  Outcome o = run_with_stdout(args, fds[1], ignore_sigpipe, input);
  close(fds[1]);
  return o;
}

Outcome run_into_full_disk(const std::vector<std::string>& args, const std::string& input = "") {
  int fd = open("/dev/full", O_WRONLY);
  if (fd < 0) return {};
  Outcome o = run_with_stdout(args, fd, false, input);
  close(fd);
  return o;
}

// Zone 1 listed `times` times over: about 100 kB a time, so that twenty
// times overflow the output buffer and fail while the run goes on. A zone
// read from the input runs on into the next zone, which the fixture does not
// hold; the limit of 907 records ends each listing at zone 1's last star.
std::string zone_targets(int times) {
  std::string input;
  for (int i = 0; i < times; ++i) input += "1\n";
  return input;
}
const std::vector<std::string> kZoneRun = {"-m", "907", "-z"};
const char kZoneSummary[] = "#+++Truncated to 907 out of 908 matches (908 tested)";

// A run whose standard input and output are pipes held by the test, so that
// it can be fed, read and signalled step by step.
struct LiveRun {
  pid_t pid = -1;
  int in_fd = -1;   // the run's standard input
  int out_fd = -1;  // the run's standard output
  std::string out;  // what has been read of it

  explicit LiveRun(const std::vector<std::string>& args) {
    int in[2], outp[2];
    if (pipe(in) != 0 || pipe(outp) != 0) return;
    const std::string root = zone1().root;
    pid = fork();
    if (pid == 0) {
      dup2(in[0], 0);
      dup2(outp[1], 1);
      int null_fd = open("/dev/null", O_WRONLY);
      dup2(null_fd, 2);
      for (int fd : {in[0], in[1], outp[0], outp[1], null_fd}) close(fd);
      signal(SIGPIPE, SIG_DFL);
      std::vector<std::string> argv = {VORN_EXE};
      argv.insert(argv.end(), args.begin(), args.end());
      exec_in_child(argv, {"VORNroot=" + root});
    }
    close(in[0]);
    close(outp[1]);
    in_fd = in[1];
    out_fd = outp[0];
  }

  void feed(const std::string& text) const {
    if (write(in_fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) ADD_FAILURE() << "feed";
  }

  // Reads until the output holds `count` bytes or `mark`, or 10 seconds pass.
  bool read_until(size_t count, const std::string& mark = "") {
    char buf[65536];
    for (int waited = 0; waited < 100;) {
      if (out.size() >= count && (mark.empty() || out.find(mark) != std::string::npos)) return true;
      pollfd p = {out_fd, POLLIN, 0};
      if (poll(&p, 1, 100) == 0) {
        ++waited;
        continue;
      }
      ssize_t r = read(out_fd, buf, sizeof buf);
      if (r <= 0) return false;
      out.append(buf, static_cast<size_t>(r));
    }
    return false;
  }

  // Waits until the run blocks waiting for its standard input, as the
  // system shows it: the call it waits in is ppoll(), which the reader makes
  // before every read of the input.
  bool wait_for_input_read() const {
    const std::string path = "/proc/" + std::to_string(pid) + "/syscall";
    const std::string waiting = std::to_string(SYS_ppoll) + " ";
    for (int waited = 0; waited < 1000; ++waited) {
      if (read_file(path).rfind(waiting, 0) == 0) return true;
      usleep(10000);
    }
    return false;
  }

  // Reads the rest of the output and returns the run's exit status.
  int finish() {
    close(in_fd);
    read_until(SIZE_MAX);
    close(out_fd);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  }
};

// Every line of a listing is whole: it ends with a line end, and every
// record line has the width of the first.
void expect_whole_lines(const std::string& out) {
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back(), '\n');
  size_t width = 0;
  for (const std::string& line : lines_of(out)) {
    if (line.empty() || line[0] == '#') continue;
    if (width == 0) width = line.size();
    EXPECT_EQ(line.size(), width) << line;
  }
}

const char kDiskFullMessage[] = "****Error writing standard output: No space left on device\n";

// The answers that cannot be written: a text, a listing written at the end
// of the run, and one that overflows the buffer while the run goes on.
struct Answer {
  const char* what;
  std::vector<std::string> args;
  std::string input;
};
const Answer kAnswers[] = {
    {"column text", {"-HELP"}, ""},
    {"one zone", {"-m", "2000", "-z", "1"}, ""},
    {"twenty zones", kZoneRun, zone_targets(20)},
};

TEST(OutputErrors, FullDiskIsAnErrorNotASuccess) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
  for (const Answer& a : kAnswers) {
    Outcome o = run_into_full_disk(a.args, a.input);
    EXPECT_EQ(o.status, 1) << a.what;
    EXPECT_EQ(o.err, kDiskFullMessage) << a.what;
  }
}

TEST(OutputErrors, ClosedPipeEndsQuietlyWithThePipeSignalsNumber) {
  for (const Answer& a : kAnswers) {
    for (bool ignored : {false, true}) {
      Outcome o = run_into_closed_pipe(a.args, ignored, a.input);
      EXPECT_EQ(o.status, SIGPIPE) << a.what << ", pipe signal ignored at start: " << ignored;
      EXPECT_EQ(o.err, "") << a.what << ", pipe signal ignored at start: " << ignored;
    }
  }
}

TEST(OutputErrors, AReaderThatGoesAwayMidListingEndsTheRunQuietly) {
  LiveRun run(kZoneRun);
  run.feed(zone_targets(20));
  ASSERT_TRUE(run.read_until(100000));
  close(run.out_fd);
  run.out_fd = -1;
  close(run.in_fd);
  int wstatus = 0;
  waitpid(run.pid, &wstatus, 0);
  EXPECT_TRUE(WIFEXITED(wstatus));
  EXPECT_EQ(WEXITSTATUS(wstatus), SIGPIPE);
}

// A stop by a signal writes out what the run had produced, whole lines
// only, and ends with the signal's number.
TEST(OutputErrors, ASignalStopLeavesOnlyWholeLines) {
  {
    // Between two targets, waiting for input: the first target's answer
    // is written out before the run waits.
    LiveRun run(kZoneRun);
    run.feed("1\n");
    ASSERT_TRUE(run.read_until(1, kZoneSummary));
    ASSERT_TRUE(run.wait_for_input_read());
    kill(run.pid, SIGTERM);
    EXPECT_EQ(run.finish(), SIGTERM);
    expect_whole_lines(run.out);
    EXPECT_EQ(lines_of(run.out).back(), kZoneSummary);
  }
  {
    // In the middle of a listing larger than the output buffer, with the
    // run held up by a full pipe.
    LiveRun run(kZoneRun);
    run.feed(zone_targets(40));
    ASSERT_TRUE(run.read_until(100000));
    kill(run.pid, SIGTERM);
    EXPECT_EQ(run.finish(), SIGTERM);
    expect_whole_lines(run.out);
    int summaries = 0;
    for (const std::string& line : lines_of(run.out)) summaries += line == kZoneSummary ? 1 : 0;
    EXPECT_LT(summaries, 40) << "the run was stopped before its last target";
  }
}

// The answer fills the pipe, so the run waits in the flush it makes before
// it reads the next target; a stop signal that comes then was lost: the
// run read on and stayed alive until another line came.
TEST(OutputErrors, ASignalDuringTheFlushBeforeWaitingForInputIsNotLost) {
  LiveRun run(kZoneRun);
  run.feed("1\n");
  usleep(500000);
  kill(run.pid, SIGTERM);
  ASSERT_TRUE(run.read_until(1, kZoneSummary));
  // The input stays open: the run must end of itself.
  int wstatus = 0;
  pid_t ended = 0;
  for (int waited = 0; waited < 500 && ended == 0; ++waited) {
    ended = waitpid(run.pid, &wstatus, WNOHANG);
    if (ended == 0) usleep(10000);
  }
  if (ended == 0) {
    kill(run.pid, SIGKILL);
    waitpid(run.pid, &wstatus, 0);
    ADD_FAILURE() << "the run outlived its stop signal";
  } else {
    EXPECT_TRUE(WIFEXITED(wstatus));
    EXPECT_EQ(WEXITSTATUS(wstatus), SIGTERM);
  }
  close(run.in_fd);
  close(run.out_fd);
  expect_whole_lines(run.out);
  EXPECT_EQ(lines_of(run.out).back(), kZoneSummary);
}

}  // namespace

}  // namespace vorn
