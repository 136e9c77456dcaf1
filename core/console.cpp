#include "core/console.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace vorn {

volatile sig_atomic_t pending_signal = 0;
OutBuffer out_buffer;

namespace {


// write(2) until everything is out; false with errno set on failure. A
// descriptor in non-blocking mode (shared with a starter that set it) waits
// for its reader like a blocking one.
bool write_all(int fd, const char* data, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        pollfd p = {fd, POLLOUT, 0};
        poll(&p, 1, -1);
        continue;
      }
      return false;
    }
    data += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

[[noreturn]] void fail_output(int err) {
  out_buffer.used = 0;
  if (err == EPIPE) {
    // The reader went away (vorn ... | head): end as the pipe signal would, quietly.
    _exit(SIGPIPE);
  }
  char msg[256];
  int n = snprintf(msg, sizeof msg, "****Error writing standard output: %s\n", strerror(err));
  if (n > 0) write_all(2, msg, static_cast<size_t>(n) < sizeof msg ? static_cast<size_t>(n) : sizeof msg - 1);
  _exit(1);
}

}  // namespace

int out_flush() {
  size_t n = out_buffer.used;
  out_buffer.used = 0;
  if (out_buffer.error != 0) return -1;
  if (n == 0) return 0;
  if (!write_all(1, out_buffer.bytes, n)) {
    out_buffer.error = errno != 0 ? errno : EIO;
    return -1;
  }
  return 0;
}

void out_error_end() {
  if (out_buffer.error != 0) fail_output(out_buffer.error);
}

void out_write(const char* data, size_t n) {
  // A long run of bytes (an answer a worker of --jobs held) goes out in a
  // write of its own: copying it through the buffer would only cost time.
  constexpr size_t kDirectWrite = kOutBufferSize / 4;
  if (n >= kDirectWrite || out_buffer.used + n > kOutBufferSize) {
    out_flush();
    if (n >= kDirectWrite) {
      if (out_buffer.error == 0 && !write_all(1, data, n)) out_buffer.error = errno != 0 ? errno : EIO;
      return;
    }
  }
  memcpy(out_buffer.bytes + out_buffer.used, data, n);
  out_buffer.used += n;
}

std::string out_take_buffered() {
  std::string bytes(out_buffer.bytes, out_buffer.used);
  out_buffer.used = 0;
  return bytes;
}

void out_printf(const char* format, ...) {
  // Formatted straight into the output buffer: a framing line is at most a
  // target text and a few words, far less than the buffer, so no memory is
  // asked for and none can be refused.
  va_list ap, again;
  va_start(ap, format);
  va_copy(again, ap);
  size_t room = kOutBufferSize - out_buffer.used;
  int n = vsnprintf(out_buffer.bytes + out_buffer.used, room, format, ap);
  if (n >= 0 && static_cast<size_t>(n) >= room) {
    out_flush();
    room = kOutBufferSize;
    n = vsnprintf(out_buffer.bytes, room, format, again);
  }
  const int err = errno;
  va_end(again);
  va_end(ap);
  if (n < 0 || static_cast<size_t>(n) >= room) {
    // A line that cannot be written must not go missing in silence.
    err_printf("****Can't format a line of standard output: %s\n", n < 0 ? strerror(err) : "longer than the output buffer");
    vorn_exit(1);
  }
  out_buffer.used += static_cast<size_t>(n);
}

// Through stdio, so that a caller can see a failed write in ferror(stderr).
void err_write(const char* data, size_t n) {
  out_flush();
  fwrite(data, 1, n, stderr);
  fflush(stderr);
}

void console_message(MessageChannel channel, const char* text, size_t length) {
  if (channel == MessageChannel::kListing) {
    out_write(text, length);
  } else {
    err_write(text, length);
  }
}

void vorn_exit(int status) {
  out_flush();
  out_error_end();
  fflush(stderr);
  exit(status);
}

void stop_on_signal(int signo) {
  if (signo == SIGPIPE) _exit(signo);
  out_flush();
  out_error_end();
  if (isatty(2)) {
    char msg[64];
    int n = snprintf(msg, sizeof msg, "\n****Signal #%d received, STOP\n", signo);
    if (n > 0) write_all(2, msg, static_cast<size_t>(n));
  }
  exit(signo);
}

}  // namespace vorn
