#include "driver/signals.h"

#include <csignal>

#include "core/console.h"

namespace vorn {

namespace {

// Only async-signal-safe work happens here: the number is stored, and the
// walks and the input reader end the run at their next look at it. Without
// SA_RESTART a read blocked on the input returns, so that look comes soon.
extern "C" void note_signal(int signo) { note_pending_signal(signo); }

}  // namespace

bool signal_keeps_default(int signo) {
  switch (signo) {
    // A crash must stay a crash, never an orderly stop with half the answer.
    case SIGSEGV:
    case SIGBUS:
    case SIGFPE:
    case SIGILL:
    case SIGABRT:
    case SIGTRAP:
    case SIGSYS:
    // Job control suspends and resumes the run; it does not end it.
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
    case SIGCONT:
    // Raised in ordinary operation (a window resized, a child ended, urgent
    // socket data); ignored by default, and they must not end the run.
    case SIGWINCH:
    case SIGCHLD:
    case SIGURG:
    // Cannot be caught at all.
    case SIGKILL:
    case SIGSTOP:
      return true;
    default:
      return false;
  }
}

void install_signal_handlers() {
  struct sigaction action = {};
  action.sa_handler = note_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  for (int signo = kFirstHandledSignal; signo <= kLastHandledSignal; ++signo) {
    if (signal_keeps_default(signo)) continue;
    struct sigaction previous = {};
    // A number the host does not know, or reserves, is refused here.
    if (sigaction(signo, nullptr, &previous) != 0) continue;
    // A signal ignored at start (nohup, a background job of a shell without
    // job control) stays ignored, as the starter asked.
    if (previous.sa_handler == SIG_IGN) continue;
    sigaction(signo, &action, nullptr);
  }
}

}  // namespace vorn
