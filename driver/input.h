// Target lines from the input stream, in pieces of at most 16383 characters.
#pragma once

#include <cstddef>

// The input stream read straight from its descriptor through one buffer, so
// that the reader knows when the next read would wait and can wait in a way
// that a stop signal always ends.
struct TargetInput {
  int fd = 0;
  const char* name = "standard input";  // for the read error message
  size_t pos = 0;
  size_t end = 0;
  bool at_end = false;
  char bytes[1 << 16];
};

namespace vorn {

// Reads the next piece of a line into `line` (kLineSize bytes), without its
// line end. A line of exactly 16383 characters is one piece: its line end is
// consumed with it. Returns 1 for a piece, 0 at the end of input, and -1
// after a "****" message when the input cannot be read. A stop signal that
// arrives before or while the reader waits ends the run (stop_on_signal).
int read_target_line(TargetInput& input, char* line);

// Removes trailing control characters (codes 0-31 and 127), not blanks.
void trim_line_end(char* line);

// True when the input is a pipe, a socket or a terminal: a stream that may make
// the reader wait for its writer.
bool input_may_wait(const TargetInput& input);
// True when the input has data to read at once (or its end); false when the
// next read would wait for the writer.
bool input_ready(const TargetInput& input);

}  // namespace vorn
