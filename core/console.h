// The process console: standard output through one large buffer, standard
// error for messages, the signal flag, and the orderly end of the process.
// Front ends use it (the command line, the text writer sink); the engine
// itself never does: its messages go through core/message.h.
#pragma once

#include <csignal>
#include <cstddef>
#include <string>

#include "core/message.h"

namespace vorn {

// Appends bytes to the output buffer, flushing it when full.
void out_write(const char* data, size_t n);

// The buffer itself, large enough that a whole-sky listing costs few system
// calls; the record lines are written straight into it.
constexpr size_t kOutBufferSize = 1 << 20;
struct OutBuffer {
  size_t used = 0;
  int error = 0;  // errno of the first failed write; later output is dropped
  char bytes[kOutBufferSize];
};
extern OutBuffer out_buffer;

// Writes out whatever the buffer holds. Returns 0, or -1 when standard
// output has failed (now or before): the bytes are dropped, and so is all
// later output; out_error_end reports the failure.
int out_flush();
// True once a write to standard output has failed.
inline bool out_failed() { return out_buffer.error != 0; }
// Ends the process when standard output has failed: quietly with status 13
// for a closed pipe (as the pipe signal would), else with a "****" message
// and status 1. Returns when nothing failed.
void out_error_end();

// Room for at least n bytes (n <= kOutReserveMax) at the end of the buffer;
// out_commit(k) then keeps the first k bytes written there.
constexpr size_t kOutReserveMax = 4096;
inline char* out_reserve(size_t n) {
  if (out_buffer.used + n > kOutBufferSize) out_flush();
  return out_buffer.bytes + out_buffer.used;
}
inline void out_commit(size_t n) { out_buffer.used += n; }
// Formatted framing lines (never per record).
void out_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// For tests: what the buffer holds, which is then dropped unwritten.
std::string out_take_buffered();
// Standard error: standard output is flushed first, so the two streams
// interleave in the order the lines were produced.
void err_write(const char* data, size_t n);
// A message where the console puts it: a trace line among the records on
// standard output, a diagnostic on standard error.
void console_message(MessageChannel channel, const char* text, size_t length);

// Flushes standard output and ends the process with `status` (or as
// out_error_end says when standard output has failed).
[[noreturn]] void vorn_exit(int status);

// Set by the signal handler; the walks and the input reader look at it at
// safe points. The one process-wide piece of state the engine reads: a
// signal stops every engine of the process at its next safe point.
extern volatile sig_atomic_t pending_signal;
// The flag read and written as an atomic (lock-free, so the handler may
// write it): engines in other threads (the workers of --jobs, the service's)
// read what the handler wrote in the main thread.
inline int noted_signal() { return __atomic_load_n(&pending_signal, __ATOMIC_RELAXED); }
inline void note_pending_signal(int signo) { __atomic_store_n(&pending_signal, signo, __ATOMIC_RELAXED); }
// The orderly end after a signal: output written out, the message when
// standard error is a terminal (not for a closed pipe), exit status signo.
[[noreturn]] void stop_on_signal(int signo);
// True when a signal asks the run to stop (the walks return at once).
inline bool signal_pending() { return noted_signal() != 0; }
// For the front end's own safe points: ends the process when a signal came.
inline void check_signal() {
  if (noted_signal() != 0) stop_on_signal(noted_signal());
}

}  // namespace vorn
