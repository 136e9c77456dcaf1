// Target lines from the input stream, in pieces of at most 16383 characters.
#pragma once

#include <cstdio>

namespace vorn {

// Reads the next piece of a line into `line` (kLineSize bytes), without its
// line end. A line of exactly 16383 characters is one piece: its line end is
// consumed with it. Returns false at the end of input or on a read failure.
bool read_target_line(FILE* input, char* line);

// Removes trailing control characters (codes 0-31 and 127), not blanks.
void trim_line_end(char* line);

// True when the input is a pipe, a socket or a terminal: a stream that may make
// the reader wait for its writer.
bool input_may_wait(FILE* input);
// True when the input has data to read at once (or its end); false when the
// next read would wait for the writer.
bool input_ready(FILE* input);

}  // namespace vorn
