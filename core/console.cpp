#include "core/console.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace vorn {

volatile sig_atomic_t pending_signal = 0;
OutBuffer out_buffer;

namespace {


// write(2) until everything is out; false with errno set on failure.
bool write_all(int fd, const char* data, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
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
  if (out_buffer.used + n > kOutBufferSize) {
    out_flush();
    if (n > kOutBufferSize) {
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
  char text[kOutReserveMax];
  va_list ap;
  va_start(ap, format);
  int n = vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  if (n < 0) return;
  if (static_cast<size_t>(n) < sizeof text) {
    out_write(text, static_cast<size_t>(n));
    return;
  }
  // A long target text: format again into a buffer of the right size.
  char* big = static_cast<char*>(malloc(static_cast<size_t>(n) + 1));
  if (big == nullptr) return;
  va_start(ap, format);
  vsnprintf(big, static_cast<size_t>(n) + 1, format, ap);
  va_end(ap);
  out_write(big, static_cast<size_t>(n));
  free(big);
}

void err_write(const char* data, size_t n) {
  out_flush();
  write_all(2, data, n);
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
