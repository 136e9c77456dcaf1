/*
 * Holds what the text writer would print for one target in a byte buffer, then replays it to the
 * console. The sink callbacks format begin lines, records, the summary and messages into the held
 * answer. commit closes a run whenever the stream changes, so the runs plus the final stretch up
 * to `used` keep each message in its place. After each begin or record, after_write calls the
 * hand-over callback once the held bytes reach its threshold. write_held walks the runs in order,
 * leaving out output bytes already written.
 */
#include "driver/held_answer.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/console.h"
#include "output/format.h"

namespace vorn {

namespace {

void grow(HeldAnswer& answer, size_t n) {
  // Grows to the bytes needed or to double the size, whichever is larger, so appends stay cheap:
  // size 100, used 90, n 20 gives max(110, 200) = 200.
  answer.bytes.resize(std::max(answer.used + n, 2 * answer.bytes.size()));
}

// Room for n more bytes at the end of the answer.
inline char* reserve(HeldAnswer& answer, size_t n) {
  if (answer.bytes.size() - answer.used < n) grow(answer, n);
  return answer.bytes.data() + answer.used;
}

// Keeps n bytes written at the end, in the stream `diagnostic` says.
void commit(HeldAnswer& answer, size_t n, bool diagnostic) {
  if (diagnostic != answer.last_diagnostic) {
    // A run is pushed only when the stream changes and bytes are held. The final stretch is never
    // pushed: write_held rebuilds it from `used` and `last_diagnostic`.
    if (answer.used > 0) answer.runs.push_back({answer.used, answer.last_diagnostic});
    answer.last_diagnostic = diagnostic;
  }
  answer.used += n;
}

int after_write(HoldingSink& h) {
  if (h.hand_over != nullptr && h.answer->used >= h.hand_over_at) return h.hand_over(h.hand_over_user);
  return 0;
}

int begin(void* user, TargetKind kind, const char* text) {
  HoldingSink& h = *static_cast<HoldingSink*>(user);
  if (!h.framing) return 0;
  static thread_local std::string lines;
  lines.clear();
  append_begin_lines(lines, h.writer, kind, text);
  hold_bytes(*h.answer, lines.data(), lines.size(), false);
  return after_write(h);
}

int record(void* user, const StarRecord& rec) {
  HoldingSink& h = *static_cast<HoldingSink*>(user);
  if (h.abandon != nullptr && h.abandon->load(std::memory_order_relaxed)) return -1;
  HeldAnswer& a = *h.answer;
  // Reserves room for the longest record line plus its newline, so format_record writes straight
  // into the buffer.
  char* dst = reserve(a, kRecordLineMax + 1);
  const int n = format_record(dst, rec, h.writer.edit_flags);
  dst[n] = '\n';
  // Most lines follow a line: only the length moves.
  if (a.last_diagnostic) {
    commit(a, static_cast<size_t>(n) + 1, false);
  } else {
    a.used += static_cast<size_t>(n) + 1;
  }
  return after_write(h);
}

int end(void* user, const TargetSummary& s) {
  HoldingSink& h = *static_cast<HoldingSink*>(user);
  if (!h.framing) return 0;
  char line[kSummaryLineMax];
  hold_bytes(*h.answer, line, format_summary_line(line, s), false);
  return 0;
}

// Trace lines among the records belong to standard output, as the console
// puts them.
void message(void* user, MessageChannel channel, const char* text, size_t length) {
  HoldingSink& h = *static_cast<HoldingSink*>(user);
  hold_bytes(*h.answer, text, length, channel == MessageChannel::kDiagnostic);
}

}  // namespace

void clear_answer(HeldAnswer& answer) {
  answer.used = 0;
  answer.runs.clear();
  answer.last_diagnostic = false;
}

void hold_bytes(HeldAnswer& answer, const char* data, size_t n, bool diagnostic) {
  if (n == 0) return;
  memcpy(reserve(answer, n), data, n);
  commit(answer, n, diagnostic);
}

Sink holding_sink(HoldingSink& holder) {
  Sink sink;
  sink.user = &holder;
  sink.target_begin = begin;
  sink.record = record;
  sink.target_end = end;
  sink.message = message;
  return sink;
}

int write_held(const HeldAnswer& answer, size_t* skip, bool stop_at_diagnostic, size_t* written) {
  size_t start = 0;
  // The final stretch counts as one more run only when bytes are held, so an empty answer writes
  // nothing.
  const size_t count = answer.runs.size() + (answer.used > 0 ? 1 : 0);
  for (size_t i = 0; i < count; ++i) {
    const HeldAnswer::Run run = i < answer.runs.size() ? answer.runs[i] : HeldAnswer::Run{answer.used, answer.last_diagnostic};
    const char* data = answer.bytes.data() + start;
    size_t n = run.end - start;
    start = run.end;
    if (run.diagnostic) {
      if (stop_at_diagnostic) return 1;
      err_write(data, n);
      continue;
    }
    // The skip applies only to standard-output runs. Example: a skip of 10 over output runs of 4
    // and 8 bytes leaves out all 4, then 6 of the 8, and writes 2.
    const size_t left_out = std::min(*skip, n);
    *skip -= left_out;
    data += left_out;
    n -= left_out;
    if (n == 0) continue;
    out_write(data, n);
    if (written != nullptr) *written += n;
  }
  return 0;
}

}  // namespace vorn
