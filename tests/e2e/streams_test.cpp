// Standard streams of odd kinds: an input that cannot be read, descriptors
// in non-blocking mode, a FIFO with no writer yet, and a usage text that
// cannot be written.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "e2e/hostile_catalogue.h"
#include "support/test_support.h"

namespace vorn {

namespace {

enum class Stream {
  kFile,       // input: a file holding the text; output: a file read back
  kDirectory,  // a folder opened for reading
  kClosed,     // no descriptor at all (<&-)
  kFull,       // /dev/full
};

struct StreamRun {
  int status = -1;  // exit status, or 128 + signal when killed
  std::string out;
  std::string err;
};

int wait_status(pid_t pid) {
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

// Runs `argv` with each standard stream of the kind given, against zone 1.
StreamRun run_with_streams(const std::vector<std::string>& argv, Stream in, Stream out, Stream err,
                           const std::string& input = "") {
  TempDir dir;
  const std::string paths[3] = {dir.path + "/in", dir.path + "/out", dir.path + "/err"};
  write_file(paths[0], input);
  const Stream kinds[3] = {in, out, err};
  const std::string root = zone1().root;
  pid_t pid = fork();
  if (pid == 0) {
    for (int fd = 0; fd < 3; ++fd) {
      int opened = -1;
      switch (kinds[fd]) {
        case Stream::kFile:
          opened = fd == 0 ? open(paths[0].c_str(), O_RDONLY) : open(paths[fd].c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
          break;
        case Stream::kDirectory:
          opened = open(dir.path.c_str(), O_RDONLY | O_DIRECTORY);
          break;
        case Stream::kFull:
          opened = open("/dev/full", O_WRONLY);
          break;
        case Stream::kClosed:
          break;
      }
      if (opened >= 0) {
        dup2(opened, fd);
        close(opened);
      } else {
        close(fd);
      }
    }
    exec_in_child(argv, {"VORNroot=" + root});
  }
  StreamRun r;
  r.status = wait_status(pid);
  r.out = read_file(paths[1]);
  r.err = read_file(paths[2]);
  return r;
}

std::vector<std::string> vorn_args(std::vector<std::string> args) {
  args.insert(args.begin(), VORN_EXE);
  return args;
}

int summaries(const std::string& out) {
  int n = 0;
  for (const std::string& line : lines_of(out)) n += line.rfind("#---", 0) == 0 || line.rfind("#+++", 0) == 0 ? 1 : 0;
  return n;
}

TEST(Streams, UnreadableStandardInputIsAnErrorNotAnEmptyInput) {
  struct Case {
    Stream in;
    const char* message;
  } cases[] = {
      {Stream::kDirectory, "****Error reading standard input: Is a directory\n"},
      {Stream::kClosed, "****Error reading standard input: Bad file descriptor\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    StreamRun r = run_with_streams(vorn_args({"-r", "2"}), c.in, Stream::kFile, Stream::kFile);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(r.out, "");
  }
  // A readable input still runs its targets.
  StreamRun r = run_with_streams(vorn_args({"-m", "1", "-z"}), Stream::kFile, Stream::kFile, Stream::kFile, "1\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(summaries(r.out), 1);
}

// A usage text asked for and not written is no success, whichever program.
TEST(Streams, UsageTextThatCannotBeWrittenFailsTheRun) {
  struct Case {
    const char* program;
    bool on_stderr;  // vorn writes its usage text on standard error
    int status;
  } cases[] = {
      {"vorn", true, 1},
      {"vorn-mkcat", false, 1},
      {"vorn-table", false, 3},
      {"vorn-chart", false, 3},
  };
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    const std::vector<std::string> argv = {std::string(VORN_BIN_DIR) + "/" + c.program, "-h"};
    StreamRun r = run_with_streams(argv, Stream::kFile, c.on_stderr ? Stream::kFile : Stream::kFull,
                                   c.on_stderr ? Stream::kFull : Stream::kFile);
    EXPECT_EQ(r.status, c.status);
    if (!c.on_stderr) {
      EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
    }
  }
}

// Targets written one at a time into an input in non-blocking mode: the run
// waits for each instead of taking "no data yet" for the end of input.
TEST(Streams, NonBlockingStandardInputWaitsForEachTarget) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  TempDir dir;
  const std::string out_path = dir.path + "/out";
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[0], 0);
    int out_fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out_fd, 1);
    close(fds[0]);
    close(fds[1]);
    exec_in_child({VORN_EXE, "-m", "1", "-z"}, {"VORNroot=" + zone1().root});
  }
  close(fds[0]);
  // A run that ended early leaves no reader: the writes then fail quietly.
  signal(SIGPIPE, SIG_IGN);
  for (int i = 0; i < 3; ++i) {
    usleep(300000);
    if (write(fds[1], "1\n", 2) != 2) break;
  }
  close(fds[1]);
  EXPECT_EQ(wait_status(pid), 0);
  EXPECT_EQ(summaries(read_file(out_path)), 3);
}

// A slow reader of an output in non-blocking mode gets the whole listing.
TEST(Streams, NonBlockingStandardOutputWaitsForASlowReader) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  fcntl(fds[1], F_SETFL, O_NONBLOCK);
  TempDir dir;
  const std::string err_path = dir.path + "/err";
  std::string targets;
  for (int i = 0; i < 5; ++i) targets += "1\n";
  write_file(dir.path + "/in", targets);
  pid_t pid = fork();
  if (pid == 0) {
    int in_fd = open((dir.path + "/in").c_str(), O_RDONLY);
    int err_fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in_fd, 0);
    dup2(fds[1], 1);
    dup2(err_fd, 2);
    close(fds[0]);
    close(fds[1]);
    exec_in_child({VORN_EXE, "-m", "907", "-z"}, {"VORNroot=" + zone1().root});
  }
  close(fds[1]);
  std::string out;
  char buf[4096];
  for (ssize_t got; (got = read(fds[0], buf, sizeof buf)) > 0;) {
    out.append(buf, static_cast<size_t>(got));
    usleep(1000);
  }
  close(fds[0]);
  EXPECT_EQ(wait_status(pid), 0);
  EXPECT_EQ(read_file(err_path), "");
  EXPECT_EQ(summaries(out), 5);
  EXPECT_EQ(record_lines(out), 5 * 907);
}

// A -f FIFO that no writer has opened yet: a stop signal ends the wait with
// the signal's number, as anywhere else in the run.
TEST(Streams, SignalWhileAFifoWaitsForItsWriterStopsWithItsNumber) {
  TempDir dir;
  const std::string fifo = dir.path + "/targets";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  pid_t pid = fork();
  if (pid == 0) {
    int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 1);
    dup2(null_fd, 2);
    exec_in_child({VORN_EXE, "-f", fifo, "-z"}, {"VORNroot=" + zone1().root});
  }
  usleep(300000);
  kill(pid, SIGTERM);
  EXPECT_EQ(wait_status(pid), SIGTERM);
}

}  // namespace

}  // namespace vorn
