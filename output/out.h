// Standard output through one large buffer, standard error for messages, and
// the orderly end of the process.
#pragma once

#include <csignal>
#include <cstddef>
#include <string>

// Appends bytes to the output buffer, flushing it when full.
void out_write(const char* data, size_t n);

// The buffer itself, large enough that a whole-sky listing costs few system
// calls; the record lines are written straight into it.
constexpr size_t kOutBufferSize = 1 << 20;
struct OutBuffer {
  size_t used = 0;
  char bytes[kOutBufferSize];
};
extern OutBuffer out_buffer;

// Writes out whatever the buffer holds. A closed pipe ends the run through
// the signal path (status 13, no message); any other write error prints a
// "****" message and ends the run with status 1.
void out_flush();

// Room for at least n bytes (n <= kOutReserveMax) at the end of the buffer;
// out_commit(k) then keeps the first k bytes written there.
constexpr size_t kOutReserveMax = 4096;
inline char* out_reserve(size_t n) {
  if (out_buffer.used + n > kOutBufferSize) out_flush();
  return out_buffer.bytes + out_buffer.used;
}
inline void out_commit(size_t n) { out_buffer.used += n; }
// Formatted framing lines (never per record). A line that cannot be
// formatted ends the run with a "****" message and status 1.
void out_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// For tests: what the buffer holds, which is then dropped unwritten.
std::string out_take_buffered();
// Messages: standard output is flushed first, so the two streams interleave
// in the order the lines were produced.
void err_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void err_write(const char* data, size_t n);

// Flushes standard output and ends the process with `status`.
[[noreturn]] void vorn_exit(int status);

// Set by the signal handler; the walks and the input reader look at it at
// safe points and end the run through stop_on_signal.
extern volatile sig_atomic_t pending_signal;
// The orderly end after a signal: output written out, the message when
// standard error is a terminal (not for a closed pipe), exit status signo.
[[noreturn]] void stop_on_signal(int signo);
inline void check_signal() {
  if (pending_signal != 0) stop_on_signal(pending_signal);
}
