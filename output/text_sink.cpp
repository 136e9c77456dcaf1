/*
 * Builds the text writer's sink and the two formatters it shares with front ends that hold an
 * answer before printing it. target_begin forms the identification line, the optional epoch and
 * ICRS-centre notes and the column header into one string and writes it with one out_write. The
 * record event is the header's inline text_sink_record, and target_end writes the summary line.
 * Each writing event returns -1 once out_failed reports that standard output has failed, which
 * ends the target.
 */
#include "output/text_sink.h"

#include <algorithm>
#include <cstdio>

#include "core/console.h"
#include "output/format.h"

namespace vorn {

namespace {

// Appends the text snprintf forms for a line shorter than 128 bytes.
void append_short_line(std::string& to, int n, const char* line) {
  // snprintf returns the length it formed, so the bytes appended are exactly the line; a negative
  // result (an encoding error) appends nothing.
  if (n > 0) to.append(line, static_cast<size_t>(n));
}

int begin(void* user, TargetKind kind, const char* text) {
  const TextWriter& w = *static_cast<TextWriter*>(user);
  // Kept between targets, so that its room is found once.
  static thread_local std::string lines;
  // clear keeps the string's capacity, so after the first target the header lines are formed
  // without growing it again.
  lines.clear();
  append_begin_lines(lines, w, kind, text);
  out_write(lines.data(), lines.size());
  return out_failed() ? -1 : 0;
}

int end(void*, const TargetSummary& s) {
  char line[kSummaryLineMax];
  // A snprintf error makes format_summary_line return 0, so nothing is written then.
  out_write(line, format_summary_line(line, s));
  return out_failed() ? -1 : 0;
}

void message(void*, MessageChannel channel, const char* text, size_t length) { console_message(channel, text, length); }

}  // namespace

void append_begin_lines(std::string& to, const TextWriter& w, TargetKind kind, const char* text) {
  switch (kind) {
    case TargetKind::kCenter:
      to += "#Center: ";
      break;
    case TargetKind::kZone:
      to += "#VORN Zone ";
      break;
    case TargetKind::kNumber:
    case TargetKind::kRange:
    case TargetKind::kWholeSky:
      to += "#VORN ";
      break;
  }
  to += text;
  to += '\n';
  // The notes of --epoch and --frame stand between the identification line
  // and the header.
  char line[kSummaryLineMax];
  // The epoch is in thousandths of a year and %03d pads the fraction: 2016500 prints "J2016.500",
  // 2016005 prints "J2016.005".
  if (w.epoch >= 0) {
    append_short_line(to, snprintf(line, sizeof line, "#Epoch: J%d.%03d\n", w.epoch / 1000, w.epoch % 1000), line);
  }
  if (w.show_icrs_center && kind == TargetKind::kCenter) {
    // Room for any two doubles with nine decimals, the largest included.
    char icrs[768];
    const int n = snprintf(icrs, sizeof icrs, "#ICRS Center: %.9f %+.9f\n", w.icrs_ra, w.icrs_dec);
    // The length is held to the buffer less its terminator, so a truncated line never appends
    // bytes past what snprintf wrote.
    if (n > 0) to.append(icrs, std::min(static_cast<size_t>(n), sizeof icrs - 1));
  }
  to += edit_header(w.edit_flags);
  to += '\n';
}

size_t format_summary_line(char* dst, const TargetSummary& s) {
  int n = 0;
  // For example max_records 50 with 812 matches of 4000 tested prints "#+++Truncated to 50 out of
  // 812 matches (4000 tested)".
  if (s.truncated) {
    n = snprintf(dst, kSummaryLineMax, "#+++Truncated to %d out of %ld matches (%ld tested)\n", s.max_records,
                 static_cast<long>(s.matches), static_cast<long>(s.tested));
  } else {
    n = snprintf(dst, kSummaryLineMax, "#--- %ld matches (%ld tested)\n", static_cast<long>(s.matches),
                 static_cast<long>(s.tested));
  }
  return n > 0 ? static_cast<size_t>(n) : 0;
}

Sink text_sink(TextWriter& writer) {
  Sink sink;
  sink.user = &writer;
  sink.target_begin = begin;
  sink.record = text_sink_record;
  sink.target_end = end;
  sink.message = message;
  return sink;
}

}  // namespace vorn
