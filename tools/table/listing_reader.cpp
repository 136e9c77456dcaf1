#include "tools/table/listing_reader.h"

#include <string_view>
#include <utility>

namespace vorn {

namespace {

bool is_note(std::string_view text) {
  return text.substr(0, kEpochNoteLabel.size()) == kEpochNoteLabel ||
         text.substr(0, kIcrsCenterNoteLabel.size()) == kIcrsCenterNoteLabel;
}

LineKind kind_of(const std::string& line) {
  ListingLayout layout;
  TargetInfo target;
  std::string_view text = strip_line(line);
  LineKind kind = classify_line(text, &layout, &target);
  return kind == LineKind::comment && is_note(text) ? LineKind::note : kind;
}

// The line `index` (0 to kReaderAhead - 1) after the one handed out last,
// read when needed; false at the end of the input.
bool peek(ListingReader& r, int index, LineKind* kind) {
  while (r.ahead_count <= index) {
    if (!std::getline(*r.in, r.ahead[r.ahead_count])) return false;
    ++r.count;
    ++r.ahead_count;
  }
  *kind = kind_of(r.ahead[index]);
  return true;
}

// Whether the lines after a target line make it one: its column header,
// after the target's notes if any. A line that only looks like a header (a
// comment such as "# sorted by VOmag") frames the target when record lines
// follow it, so that a damaged header is refused by the caller rather than
// taken for a comment.
bool frames_target(ListingReader& r) {
  LineKind next = LineKind::blank, after = LineKind::blank;
  int i = 0;
  for (;;) {
    if (!peek(r, i, &next)) return false;
    if (next != LineKind::note || i == kMaxTargetNotes) break;
    ++i;
  }
  if (next == LineKind::header) return true;
  return next == LineKind::bad_header && peek(r, i + 1, &after) && after == LineKind::record;
}

}  // namespace

bool next_listing_line(ListingReader& r, ListingLine* out) {
  if (r.ahead_count > 0) {
    std::swap(r.line, r.ahead[0]);
    for (int i = 1; i < r.ahead_count; ++i) std::swap(r.ahead[i - 1], r.ahead[i]);
    --r.ahead_count;
  } else if (std::getline(*r.in, r.line)) {
    ++r.count;
  } else {
    return false;
  }
  out->number = r.count - r.ahead_count;
  out->text = strip_line(r.line);
  out->kind = classify_line(out->text, &out->layout, &out->target);
  if (out->kind == LineKind::comment && is_note(out->text)) out->kind = LineKind::note;
  bool after_target = r.after_target;
  r.after_target = false;
  switch (out->kind) {
    case LineKind::note:
      // A note belongs to the target line above it (or to its other note);
      // anywhere else it is an echoed comment.
      if (after_target) {
        r.after_target = true;
      } else {
        out->kind = LineKind::comment;
      }
      break;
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
