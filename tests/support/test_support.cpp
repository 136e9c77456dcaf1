/*
 * Test helpers: running the built programs as child processes, temporary folders, whole-file reads
 * and writes, finding a python3 that can import given modules, and capping memory in death tests.
 * run_program forks, connects three pipes to the child's standard streams and starts the program
 * through exec_in_child. The parent then polls, feeding the input without blocking while it drains
 * standard output and error until both close, and finally collects the status. python_with_astropy
 * tests each candidate interpreter through run_program. hold_address_space caps RLIMIT_AS just
 * above the process's present size, and refuse_further_memory then takes up that headroom with
 * malloc.
 */
#include "support/test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace vorn {

void exec_in_child(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  // "-NAME" removes NAME. Other entries are copied with strdup because putenv keeps the pointer it
  // is given, which must stay valid after `e` goes away.
  for (const std::string& e : env) {
    if (!e.empty() && e[0] == '-') {
      unsetenv(e.c_str() + 1);
    } else {
      putenv(strdup(e.c_str()));
    }
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // execv needs a null-terminated array; the strings stay alive in the caller's vector until the
  // exec.
  execv(args[0], args.data());
  // Reached only when execv fails. _exit leaves the stdio buffers and exit handlers inherited from
  // the parent untouched.
  _exit(127);
}

RunResult run_program(const std::vector<std::string>& argv, const std::string& input,
                      const std::vector<std::string>& env) {
  int in_pipe[2], out_pipe[2], err_pipe[2];
  // If a pipe cannot be made, the result keeps its default status of -1 and empty output.
  if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0 || pipe(err_pipe) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    // After dup2, the six original descriptors are closed so that the child holds no spare write
    // end of the output pipes; the parent sees end-of-file on them only once the child and its
    // descendants have closed fds 1 and 2.
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) close(fd);
    // The parent sets SIGPIPE to ignored, and an ignored disposition survives exec, so the child
    // restores the default.
    signal(SIGPIPE, SIG_DFL);
    exec_in_child(argv, env);
  }
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  // Ignored SIGPIPE turns a write to a child that stopped reading into an EPIPE error, instead of
  // a signal that would kill the test process.
  signal(SIGPIPE, SIG_IGN);
  RunResult result;
  size_t written = 0;
  int in_fd = in_pipe[1];
  // With no input, the write end is closed at once so that the child sees end-of-file on standard
  // input.
  if (input.empty()) {
    close(in_fd);
    in_fd = -1;
  } else {
    fcntl(in_fd, F_SETFL, O_NONBLOCK);
  }
  int out_fd = out_pipe[0], err_fd = err_pipe[0];
  char buf[65536];
  // Input is written only when poll says the pipe has room. A child blocked on writing a full
  // output pipe is then drained rather than left waiting on a parent blocked in write.
  while (out_fd >= 0 || err_fd >= 0) {
    pollfd fds[3];
    int n = 0;
    if (out_fd >= 0) fds[n++] = {out_fd, POLLIN, 0};
    if (err_fd >= 0) fds[n++] = {err_fd, POLLIN, 0};
    if (in_fd >= 0) fds[n++] = {in_fd, POLLOUT, 0};
    if (poll(fds, static_cast<nfds_t>(n), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < n; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == in_fd) {
        ssize_t w = write(in_fd, input.data() + written, input.size() - written);
        if (w > 0) written += static_cast<size_t>(w);
        // Any write error other than EAGAIN, such as EPIPE, drops the rest of the input so that
        // the write end is closed.
        if (w < 0 && errno != EAGAIN) written = input.size();
        if (written >= input.size()) {
          close(in_fd);
          in_fd = -1;
        }
        continue;
      }
      ssize_t r = read(fds[i].fd, buf, sizeof buf);
      // End-of-file or an error closes that stream; the conditional selects which of out_fd and
      // err_fd to mark as finished.
      if (r <= 0) {
        close(fds[i].fd);
        (fds[i].fd == out_fd ? out_fd : err_fd) = -1;
        continue;
      }
      (fds[i].fd == out_fd ? result.out : result.err).append(buf, static_cast<size_t>(r));
    }
  }
  // The input may still be open if both output streams closed before all of the input was taken.
  if (in_fd >= 0) close(in_fd);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  // A program killed by signal 9 gives status 137.
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  return result;
}

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "vorn-test-XXXXXX").string();
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  // mkdtemp rewrites the trailing XXXXXX in place. On failure `path` stays empty, and the
  // destructor then removes nothing.
  if (mkdtemp(name.data()) != nullptr) path = name.data();
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code form keeps remove_all from throwing out of the destructor.
  if (!path.empty()) std::filesystem::remove_all(path, ec);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string python_with_astropy(const std::string& imports) {
  std::vector<std::string> candidates;
  if (const char* path = std::getenv("PATH")) {
    std::string dirs = path;
    size_t start = 0;
    // `start <= size` also visits the empty entry after a trailing ':'. Empty entries (end ==
    // start) are skipped, and each directory is tried for an executable python3.
    while (start <= dirs.size()) {
      size_t end = dirs.find(':', start);
      if (end == std::string::npos) end = dirs.size();
      std::string candidate = dirs.substr(start, end - start) + "/python3";
      if (end > start && access(candidate.c_str(), X_OK) == 0) candidates.push_back(candidate);
      start = end + 1;
    }
  }
  // The system python3 comes last and is still checked, even when PATH has already listed it.
  candidates.push_back("/usr/bin/python3");
  for (const std::string& python : candidates) {
    if (access(python.c_str(), X_OK) != 0) continue;
    RunResult r = run_program({python, "-c", imports});
    if (r.status == 0) return python;
  }
  return "";
}

// Where the blocks taken go, so that the compiler cannot leave them out.
void* volatile taken_memory = nullptr;

void hold_address_space(size_t slack) {
  long pages = 0;
  FILE* statm = fopen("/proc/self/statm", "r");
  // The first field of /proc/self/statm is the process's total size in pages. Status 125 marks a
  // death test that could not read it.
  if (statm == nullptr || fscanf(statm, "%ld", &pages) != 1) _exit(125);
  fclose(statm);
  rlimit limit{};
  getrlimit(RLIMIT_AS, &limit);
  // Only the soft limit changes. The present size in bytes plus `slack` becomes the most address
  // space the process may use.
  limit.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + slack;
  setrlimit(RLIMIT_AS, &limit);
}

void refuse_further_memory() {
  hold_address_space(4ul << 20);
  // Large blocks first, then ever smaller ones, until even the smallest is
  // refused; the blocks are never freed, the process ends soon.
  for (size_t size = 1 << 20; size >= 16; size /= 4) {
    for (void* block = malloc(size); block != nullptr; block = malloc(size)) taken_memory = block;
  }
}

}  // namespace vorn
