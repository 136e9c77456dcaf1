// Standard output that cannot take the answer: a full disk ends the run with
// a message and status 1, a reader that went away ends it quietly with the
// pipe signal's number, and a stop by a signal leaves only whole lines.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "driver/cli.h"
#include "support/test_support.h"

namespace {

struct Outcome {
  int status = -1;  // exit status, or 128 + signal when killed
  std::string err;
};

// Runs vorn with `args`, standard input from /dev/null, standard output on
// `out_fd` and standard error into a file. With `ignore_sigpipe` the run
// starts with the pipe signal ignored, as some starters leave it.
Outcome run_with_stdout(const std::vector<std::string>& args, int out_fd, bool ignore_sigpipe) {
  TempDir dir;
  const std::string err_path = dir.path + "/stderr";
  pid_t pid = fork();
  if (pid == 0) {
    int in_fd = open("/dev/null", O_RDONLY);
    int err_fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in_fd, 0);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    signal(SIGPIPE, ignore_sigpipe ? SIG_IGN : SIG_DFL);
    std::vector<char*> argv = {const_cast<char*>(VORN_EXE)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  Outcome o;
  o.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  o.err = read_file(err_path);
  return o;
}

// Standard output on a pipe whose reading end is already closed.
Outcome run_into_closed_pipe(const std::vector<std::string>& args, bool ignore_sigpipe) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  close(fds[0]);
  Outcome o = run_with_stdout(args, fds[1], ignore_sigpipe);
  close(fds[1]);
  return o;
}

Outcome run_into_full_disk(const std::vector<std::string>& args) {
  int fd = open("/dev/full", O_WRONLY);
  if (fd < 0) return {};
  Outcome o = run_with_stdout(args, fd, false);
  close(fd);
  return o;
}

const char kDiskFullMessage[] = "****Error writing standard output: No space left on device\n";

TEST(OutputErrors, FullDiskIsAnErrorNotASuccess) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
  Outcome o = run_into_full_disk({"-HELP"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, kDiskFullMessage);
}

TEST(OutputErrors, ClosedPipeEndsQuietlyWithThePipeSignalsNumber) {
  for (bool ignored : {false, true}) {
    Outcome o = run_into_closed_pipe({"-HELP"}, ignored);
    EXPECT_EQ(o.status, SIGPIPE) << "pipe signal ignored at start: " << ignored;
    EXPECT_EQ(o.err, "") << "pipe signal ignored at start: " << ignored;
  }
}

}  // namespace
