// The record line and its field editors. Positions are turned into hours,
// degrees, minutes and seconds by integer arithmetic alone, digit by digit;
// the integer columns go through the hand-made conversions of
// format_digits.h. Every editor writes a fixed number of characters whatever
// its value holds, so a line never outgrows kRecordLineMax. The editors
// themselves live in format_line.h, inline, one version per position style.
#include <cstring>

#include "output/format.h"
#include "output/format_digits.h"
#include "output/format_line.h"
#include "core/console.h"

namespace vorn {

namespace {

// The widest line: "%08d " of INT32_MIN (12), two 13-character positions,
// " %3d %3d" of two 16-bit minima (14), a blank, the magnitude (5), " %2d "
// of a byte (5), the epoch (8), two widened proper motions with their point
// (13 each), two widened errors with their point (8 each), " %2d" of a byte
// (4), " ; " and two widened projections of 11 with a blank between them.
constexpr int kWidestLine = 12 + 13 + 13 + 14 + 1 + 5 + 5 + 8 + 2 * 13 + 2 * 8 + 4 + 3 + 11 + 1 + 11;
static_assert(kWidestLine < kRecordLineMax, "a record line must fit its buffer");

using LineFormat = int (*)(char*, const StarRecord&);

// One version of the line per position style (the flags AND 0x11: bit 0x10,
// with or without 0x01, is mas; 0x01 alone sexagesimal; neither decimal
// degrees), number column and projections.
template <int Style>
constexpr LineFormat kStyleFormats[4] = {
    line::format_line<Style, false, false>,
    line::format_line<Style, false, true>,
    line::format_line<Style, true, false>,
    line::format_line<Style, true, true>,
};

LineFormat line_format(int flags) {
  const int variant = ((flags & kEditNumber) ? 2 : 0) + ((flags & kEditXY) ? 1 : 0);
  if (flags & kEditMas) return kStyleFormats<kStyleMas>[variant];
  if (flags & kEditSexa) return kStyleFormats<kStyleSexa>[variant];
  return kStyleFormats<kStyleDegrees>[variant];
}

}  // namespace

int edit_ra(char* dst, int32_t ra, int style) {
  if (style & kEditMas) return static_cast<int>(line::ra<kStyleMas>(dst, ra) - dst);
  if (style & kEditSexa) return static_cast<int>(line::ra<kStyleSexa>(dst, ra) - dst);
  return static_cast<int>(line::ra<kStyleDegrees>(dst, ra) - dst);
}

int edit_spd(char* dst, int32_t spd, int style) {
  if (style & kEditMas) return static_cast<int>(line::dec<kStyleMas>(dst, spd) - dst);
  if (style & kEditSexa) return static_cast<int>(line::dec<kStyleSexa>(dst, spd) - dst);
  return static_cast<int>(line::dec<kStyleDegrees>(dst, spd) - dst);
}

int edit_mag(char* dst, int32_t mag) { return static_cast<int>(line::mag(dst, mag) - dst); }

int edit_epoch(char* dst, int32_t epoch) { return static_cast<int>(line::epoch(dst, epoch) - dst); }

int edit_dist(char* dst, int32_t value) { return static_cast<int>(line::dist(dst, value) - dst); }

int format_record(char* dst, const StarRecord& rec, int flags) { return line_format(flags)(dst, rec); }

const char* edit_record(const StarRecord& rec, int flags) {
  static char line[kRecordLineMax + 1];
  int n = format_record(line, rec, flags);
  line[n] = '\0';
  return line;
}

void write_record_line(const StarRecord& rec, int flags) {
  char* dst = out_reserve(kRecordLineMax + 1);
  int n = format_record(dst, rec, flags);
  dst[n] = '\n';
  out_commit(static_cast<size_t>(n) + 1);
}

int print_record(OutputState&, StarRecord* rec) {
  write_record_line(*rec, kEditSexa | kEditNumber);
  return 1;
}

}  // namespace vorn
