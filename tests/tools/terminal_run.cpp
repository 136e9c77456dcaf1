#include "tools/terminal_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vorn {

TerminalRun run_on_terminal(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  TerminalRun result;
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) return result;
  if (grantpt(master) != 0 || unlockpt(master) != 0) {
    close(master);
    return result;
  }
  // The terminal is opened here, before the program starts, so that it is
  // open on both sides from the first read on.
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  if (slave < 0) {
    close(master);
    return result;
  }
  pid_t pid = fork();
  if (pid == 0) {
    int null_in = open("/dev/null", O_RDONLY);
    if (null_in < 0) _exit(127);
    // No output processing: a "\n" stays one byte instead of "\r\n".
    termios mode;
    if (tcgetattr(slave, &mode) == 0) {
      mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
      tcsetattr(slave, TCSANOW, &mode);
    }
    dup2(null_in, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    close(master);
    close(slave);
    for (const std::string& e : env) putenv(strdup(e.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(slave);
  // The terminal reports an error (EIO) once the program and every copy of
  // its terminal are gone.
  char buf[4096];
  for (;;) {
    ssize_t r = read(master, buf, sizeof buf);
    if (r > 0) {
      result.screen.append(buf, static_cast<size_t>(r));
    } else if (r < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  close(master);
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid) {
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  return result;
}

}  // namespace vorn
