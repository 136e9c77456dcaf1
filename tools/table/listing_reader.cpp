#include "tools/table/listing_reader.h"

#include <utility>

namespace vorn {

namespace {

LineKind kind_of(const std::string& line) {
  ListingLayout layout;
  TargetInfo target;
  return classify_line(strip_line(line), &layout, &target);
}

// The line `index` (0 or 1) after the one handed out last, read when
// needed; false at the end of the input.
bool peek(ListingReader& r, int index, LineKind* kind) {
  while (r.ahead_count <= index) {
    if (!std::getline(*r.in, r.ahead[r.ahead_count])) return false;
    ++r.count;
    ++r.ahead_count;
  }
  *kind = kind_of(r.ahead[index]);
  return true;
}

// Whether the lines after a target line make it one: its column header. A
// line that only looks like a header (a comment such as "# sorted by
// VOmag") frames the target when record lines follow it, so that a damaged
// header is refused by the caller rather than taken for a comment.
bool frames_target(ListingReader& r) {
  LineKind next = LineKind::blank, after = LineKind::blank;
  if (!peek(r, 0, &next)) return false;
  if (next == LineKind::header) return true;
  return next == LineKind::bad_header && peek(r, 1, &after) && after == LineKind::record;
}

}  // namespace

bool next_listing_line(ListingReader& r, ListingLine* out) {
  if (r.ahead_count > 0) {
    std::swap(r.line, r.ahead[0]);
    std::swap(r.ahead[0], r.ahead[1]);
    --r.ahead_count;
  } else if (std::getline(*r.in, r.line)) {
    ++r.count;
  } else {
    return false;
  }
  out->number = r.count - r.ahead_count;
  out->text = strip_line(r.line);
  out->kind = classify_line(out->text, &out->layout, &out->target);
  bool after_target = r.after_target;
  r.after_target = false;
  switch (out->kind) {
    case LineKind::target:
      if (frames_target(r)) {
        r.after_target = true;
        r.summary_due = false;
      } else {
        out->kind = LineKind::comment;
      }
      break;
    case LineKind::header:
    case LineKind::bad_header:
      if (after_target) {
        r.summary_due = true;
      } else {
        out->kind = LineKind::comment;
      }
      break;
    case LineKind::summary:
      if (r.summary_due) {
        r.summary_due = false;
      } else {
        out->kind = LineKind::comment;
      }
      break;
    case LineKind::blank:
    case LineKind::comment:
    case LineKind::record:
      break;
  }
  return true;
}

}  // namespace vorn
