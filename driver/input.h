// Target lines from the input stream, in pieces of at most 16383 characters.
#pragma once

#include <cstdio>

// Reads the next piece of a line into `line` (kLineSize bytes), without its
// line end. A line of exactly 16383 characters is one piece: its line end is
// consumed with it. Returns false at the end of input or on a read failure.
bool read_target_line(FILE* input, char* line);

// Removes trailing control characters (codes 0-31 and 127), not blanks.
void trim_line_end(char* line);
