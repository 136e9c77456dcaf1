#include "driver/input.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "driver/cli.h"
#include "core/console.h"

namespace vorn {

namespace {

constexpr int kReadFailed = -2;

// Waits until the input can be read. The signals stay blocked from the look
// at the noted signal until ppoll waits with them open, so a stop signal
// that arrives at any moment either is seen here or cuts the wait short:
// none can slip in between the look and the wait.
void wait_for_input(int fd) {
  sigset_t all, previous;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &previous);
  if (noted_signal() == 0) {
    pollfd p = {fd, POLLIN, 0};
    ppoll(&p, 1, nullptr, &previous);
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  check_signal();
}

// Refills the buffer: 1 with bytes, 0 at the end of input, kReadFailed after
// the message. A descriptor in non-blocking mode waits like any other.
int fill(TargetInput& in) {
  for (;;) {
    wait_for_input(in.fd);
    const ssize_t got = read(in.fd, in.bytes, sizeof in.bytes);
    if (got > 0) {
      in.pos = 0;
      in.end = static_cast<size_t>(got);
      return 1;
    }
    if (got == 0) {
      in.at_end = true;
      return 0;
    }
    if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
    err_printf("****Error reading %s: %s\n", in.name, strerror(errno));
    return kReadFailed;
  }
}

// The next byte, EOF at the end of input, or kReadFailed.
int next_char(TargetInput& in) {
  if (in.pos == in.end) {
    if (in.at_end) return EOF;
    const int filled = fill(in);
    if (filled <= 0) return filled == 0 ? EOF : kReadFailed;
  }
  return static_cast<unsigned char>(in.bytes[in.pos++]);
}

}  // namespace

int read_target_line(TargetInput& input, char* line) {
  constexpr int kMaxPiece = kLineSize - 1;
  int n = 0;
  int c = EOF;
  while (n < kMaxPiece) {
    c = next_char(input);
    if (c == EOF || c == '\n' || c == kReadFailed) break;
    line[n++] = static_cast<char>(c);
  }
  line[n] = '\0';
  if (c == kReadFailed) return -1;
  if (n == kMaxPiece) {
    // A full piece: when the line ends right here, its line end belongs to
    // this piece, not to an empty piece of its own.
    // A carriage return right after a full piece is taken as part of a
    // CR LF line end; a lone one there is dropped.
    c = next_char(input);
    if (c == '\r') c = next_char(input);
    if (c == kReadFailed) return -1;
    // The byte just taken is still in the buffer: stepping back returns it.
    if (c != '\n' && c != EOF) --input.pos;
    return 1;
  }
  return c == EOF && n == 0 ? 0 : 1;
}

void trim_line_end(char* line) {
  size_t n = strlen(line);
  while (n > 0) {
    const unsigned char c = static_cast<unsigned char>(line[n - 1]);
    if (c >= 32 && c != 127) break;
    line[--n] = '\0';
  }
}

bool input_may_wait(const TargetInput& input) {
  struct stat st;
  if (fstat(input.fd, &st) != 0) return false;
  return S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || S_ISCHR(st.st_mode);
}

bool input_ready(const TargetInput& input) {
  if (input.pos < input.end) return true;
  pollfd p = {input.fd, POLLIN, 0};
  return poll(&p, 1, 0) != 0;
}

}  // namespace vorn
