#include "driver/input.h"

#include <poll.h>
#include <sys/stat.h>

#include <cstring>

#include "driver/cli.h"
#include "core/console.h"

namespace vorn {

namespace {

// getc that lets a pending signal end the run: a read interrupted by a
// signal shows as end of input, so the flag decides.
int next_char(FILE* input) {
  int c = getc(input);
  if (c == EOF) check_signal();
  return c;
}

}  // namespace

bool read_target_line(FILE* input, char* line) {
  constexpr int kMaxPiece = kLineSize - 1;
  int n = 0;
  int c = EOF;
  while (n < kMaxPiece) {
    c = next_char(input);
    if (c == EOF || c == '\n') break;
    line[n++] = static_cast<char>(c);
  }
  line[n] = '\0';
  if (n == kMaxPiece) {
    // A full piece: when the line ends right here, its line end belongs to
    // this piece, not to an empty piece of its own.
    // A carriage return right after a full piece is taken as part of a
    // CR LF line end; a lone one there is dropped.
    c = next_char(input);
    if (c == '\r') c = next_char(input);
    if (c != '\n' && c != EOF) ungetc(c, input);
    return true;
  }
  return !(c == EOF && n == 0);
}

void trim_line_end(char* line) {
  size_t n = strlen(line);
  while (n > 0) {
    const unsigned char c = static_cast<unsigned char>(line[n - 1]);
    if (c >= 32 && c != 127) break;
    line[--n] = '\0';
  }
}

bool input_may_wait(FILE* input) {
  struct stat st;
  if (fstat(fileno(input), &st) != 0) return false;
  return S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || S_ISCHR(st.st_mode);
}

bool input_ready(FILE* input) {
  pollfd p = {fileno(input), POLLIN, 0};
  return poll(&p, 1, 0) != 0;
}

}  // namespace vorn
