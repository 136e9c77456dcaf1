// The fixed-column text writer as a sink: the framing lines of each target,
// the header, one line per record, the summary, and the messages, all on the
// process console (standard output through its buffer, standard error).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/console.h"
#include "core/sink.h"
#include "output/format.h"

namespace vorn {

struct TextWriter {
  int32_t edit_flags = 6;  // the listing's columns (kEdit* bits)
  // --epoch: the epoch (0.001 yr) of the "#Epoch:" line after each
  // identification line; -1 for none.
  int32_t epoch = -1;
  // --frame: a centre target's "#ICRS Center:" line, with the ICRS position
  // the front end searched.
  bool show_icrs_center = false;
  double icrs_ra = 0.0;
  double icrs_dec = 0.0;
};

// The lines of a target_begin event as the writer prints them (the
// identification line, the notes of --epoch and --frame, the header),
// appended to `to`. Front ends that hold an answer before printing it (the
// multi-core command line) form the same bytes with it.
void append_begin_lines(std::string& to, const TextWriter& writer, TargetKind kind, const char* text);
// The summary line of a target_end event, written into `dst` (room for
// kSummaryLineMax bytes); returns its length.
constexpr size_t kSummaryLineMax = 128;
size_t format_summary_line(char* dst, const TargetSummary& summary);

// The sink that writes for `writer`, which must outlive its use. Every event
// returns -1 once standard output has failed (out_failed), which ends the
// target; the front end then reports the failure (out_error_end).
Sink text_sink(TextWriter& writer);

// The writer's record event: one listing line. deliver_record calls it
// directly when the output's sink is a text writer, which spares every line of
// a long listing the call through the sink's pointer.
inline int text_sink_record(void* user, const StarRecord& rec) {
  write_record_line(rec, static_cast<const TextWriter*>(user)->edit_flags);
  return out_failed() ? -1 : 0;
}

}  // namespace vorn
