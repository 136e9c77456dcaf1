#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>

#include "driver/signals.h"
#include "core/console.h"

namespace vorn {

namespace {

// Installs the run's handlers and puts every disposition back afterwards, so
// that the test program itself is not changed.
class SignalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int s = kFirstHandledSignal; s <= kLastHandledSignal; ++s) saved_ok_[s] = sigaction(s, nullptr, &saved_[s]) == 0;
    pending_signal = 0;
  }
  void TearDown() override {
    for (int s = kFirstHandledSignal; s <= kLastHandledSignal; ++s) {
      if (saved_ok_[s] && s != SIGKILL && s != SIGSTOP) sigaction(s, &saved_[s], nullptr);
    }
    pending_signal = 0;
  }
  struct sigaction saved_[kLastHandledSignal + 1] = {};
  bool saved_ok_[kLastHandledSignal + 1] = {};
};

void (*handler_of(int signo))(int) {
  struct sigaction now = {};
  sigaction(signo, nullptr, &now);
  return now.sa_handler;
}

void sleep_ms(long ms) {
  timespec t{ms / 1000, (ms % 1000) * 1000000};
  nanosleep(&t, nullptr);
}

TEST_F(SignalTest, StopRequestsAreCaughtWithoutRestartAndOthersKeepTheirDefault) {
  install_signal_handlers();
  for (int s : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU}) {
    struct sigaction now = {};
    ASSERT_EQ(sigaction(s, nullptr, &now), 0);
    EXPECT_NE(now.sa_handler, SIG_DFL) << s;
    EXPECT_NE(now.sa_handler, SIG_IGN) << s;
    EXPECT_EQ(now.sa_flags & SA_RESTART, 0) << s;
  }
  // Crashes, job control and the harmless notifications stay as they were
  // (the sanitizers install crash handlers of their own before the test runs).
  for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS, SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT, SIGWINCH,
                SIGCHLD, SIGURG}) {
    EXPECT_EQ(handler_of(s), saved_[s].sa_handler) << s;
    EXPECT_TRUE(signal_keeps_default(s)) << s;
  }
}

TEST_F(SignalTest, SignalIgnoredAtStartStaysIgnored) {
  signal(SIGHUP, SIG_IGN);
  install_signal_handlers();
  EXPECT_EQ(handler_of(SIGHUP), SIG_IGN);
}

TEST_F(SignalTest, HandlerOnlyNotesTheSignal) {
  install_signal_handlers();
  raise(SIGTERM);
  EXPECT_EQ(pending_signal, SIGTERM);
}

// In a child: a read blocked on an idle pipe must return when a stop request
// arrives, so that the run can end with the signal's number; a window-size
// change must neither end the run nor interrupt the read.
TEST_F(SignalTest, BlockedReadReturnsOnStopRequestAndRunEndsWithItsNumber) {
  int ready[2], idle[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(idle), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(ready[0]);
    close(idle[1]);
    install_signal_handlers();
    char c = 'r';
    if (write(ready[1], &c, 1) != 1) _exit(100);
    ssize_t r = read(idle[0], &c, 1);
    if (r < 0 && errno == EINTR) check_signal();
    _exit(r < 0 ? 101 : 102);
  }
  close(ready[1]);
  close(idle[0]);
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  sleep_ms(100);  // time for the child to block in its read
  kill(pid, SIGWINCH);
  sleep_ms(100);
  kill(pid, SIGTERM);
  int status = 0;
  pid_t done = 0;
  for (int i = 0; i < 100 && done == 0; ++i) {
    done = waitpid(pid, &status, WNOHANG);
    if (done == 0) sleep_ms(50);
  }
  if (done == 0) {
    close(idle[1]);  // the read then returns 0 and the child ends with 102
    waitpid(pid, &status, 0);
  } else {
    close(idle[1]);
  }
  close(ready[0]);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), SIGTERM);
}

}  // namespace

}  // namespace vorn
