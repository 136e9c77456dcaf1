// The input reader and the readers of target lines and option values, on any
// bytes: lines come out in pieces that fit the line buffer, and each reader
// must stay inside its text, report a count it really consumed, and leave
// the unit scale as it found it.
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>

#include "driver/cli.h"
#include "core/convert.h"
#include "driver/input.h"
#include "core/parse.h"
#include "core/record.h"
#include "core/run_state.h"
#include "query/engine_context.h"
#include "support.h"

namespace vorn {

namespace {

// The unit scales a value is read with: degrees, arcminutes, arcseconds.
constexpr double kUnitScales[] = {1.0, 1.0 / 60.0, 1.0 / 3600.0};

void check_count(int count, size_t length) {
  FUZZ_CHECK(count >= 0);
  FUZZ_CHECK(static_cast<size_t>(count) <= length);
}

void read_numbers(const char* text, size_t length, double scale) {
  double v = 0.0;
  check_count(parse_unsigned(text, &v, scale), length);
  FUZZ_CHECK(!(v < 0.0));
  check_count(parse_signed(text, &v, scale), length);

  double a = 0.0, b = 0.0;
  const int present = parse_pair(text, &a, &b, scale);
  FUZZ_CHECK(present >= 0 && present <= 3);
  // What the field limits make of the pair, for every row.
  RunState& run = fuzz_engine().run_state;
  for (const FieldEntry* row = run.field_table; row->letter != '\0'; ++row) {
    set_field_limits(run, row->letter, a, b, present);
  }
  reset_field_table(run);

  int32_t first = 0, second = 0;
  check_count(parse_number_range(text, &first, &second), length);
  leading_integer(text);
}

void read_position(const char* text, size_t length) {
  double ra = 0.0, dec = 0.0;
  check_count(parse_position(text, &ra, &dec), length);
  // The conversions the search makes of a centre.
  trunc_to_int32(ra * kMasPerDegree);
  trunc_to_int32((dec + 90.0) * kMasPerDegree);
}

// The bytes as an input stream: every piece fits the line buffer and holds
// no line end, and the pieces never outnumber the bytes.
void read_lines(const uint8_t* data, size_t size) {
  if (size == 0) return;
  // The reader reads a descriptor: the bytes go into an anonymous file.
  const int fd = memfd_create("target-lines", 0);
  FUZZ_CHECK(fd >= 0);
  FUZZ_CHECK(write(fd, data, size) == static_cast<ssize_t>(size));
  FUZZ_CHECK(lseek(fd, 0, SEEK_SET) == 0);
  static TargetInput input;
  input.fd = fd;
  input.pos = input.end = 0;
  input.at_end = false;
  static char line[kLineSize];
  size_t pieces = 0;
  while (read_target_line(input, line) > 0) {
    FUZZ_CHECK(++pieces <= size);
    const size_t length = strlen(line);
    FUZZ_CHECK(length < kLineSize);
    FUZZ_CHECK(memchr(line, '\n', length) == nullptr);
    trim_line_end(line);
  }
  close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  read_lines(data, size);
  // The line buffer ends its text at the first NUL, as the readers do.
  const std::string line(reinterpret_cast<const char*>(data), size);
  const char* text = line.c_str();
  const size_t length = strlen(text);

  read_position(text, length);
  for (double scale : kUnitScales) read_numbers(text, length, scale);
  return 0;
}

}  // namespace vorn
