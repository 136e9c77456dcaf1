// The column header line. Each part stands over the record line's columns of
// the same flags: the lead over the number column, the centred position label
// over RA and SPD, and so on to the distance labels. Written once per target,
// so it is built with the format strings themselves.
#include <cstdio>
#include <cstring>

#include "output/format.h"

namespace vorn {

namespace {

constexpr int kPositionLabelWidth = 14;

// Width of the RA column plus the SPD column for the position style.
int position_columns_width(int flags) {
  if (flags & kEditMas) return 10 + 10;
  if (flags & kEditSexa) return 13 + 13;
  return 11 + 11;
}

}  // namespace

int format_header(char* line, int flags) {
  char* p = line;
  char* const end = line + kHeaderLineMax;
  if (flags & kEditNumber) {
    p += snprintf(p, static_cast<size_t>(end - p), "#%-8s", "1VORN");
  } else {
    *p++ = '#';
  }
  // Without the number column the lone "#" stands over the first character
  // of the RA column, so the label has one character less room.
  const int width = position_columns_width(flags) - ((flags & kEditNumber) ? 0 : 1);
  const int before = (width - kPositionLabelWidth) / 2;
  const int after = width - before - kPositionLabelWidth;
  const char* label = (flags & kEditMas) ? "RAmas(ICRS)SPD" : "RA  (ICRS) Dec";
  p += snprintf(p, static_cast<size_t>(end - p), "%*s%s%*s", before, "", label, after, "");
  // Over the errors and the blank, the magnitude, the count and epoch, the
  // proper motions, and their errors with Nc.
  constexpr char kMiddle[] = " +/- +/- " "VOmag" " No  Epoch  " "  pmRA(mas/yr)pmDE" "  +/-  +/- Nc";
  memcpy(p, kMiddle, sizeof kMiddle - 1);
  p += sizeof kMiddle - 1;
  if (flags & kEditXY) {
    p += snprintf(p, static_cast<size_t>(end - p), " ;%9s %9s", "x(\")", "y(\")");
  } else {
    p += snprintf(p, static_cast<size_t>(end - p), " ;%9s", "r(\")");
  }
  return static_cast<int>(p - line);
}

const char* edit_header(int flags) {
  // One per thread: the workers of a multi-core run form headers at once.
  static thread_local char line[kHeaderLineMax];
  format_header(line, flags);
  return line;
}

}  // namespace vorn
