#include "driver/held_answer.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/console.h"
#include "output/format.h"

namespace vorn {

namespace {

// Room for n more bytes at the end of the answer.
char* reserve(HeldAnswer& answer, size_t n) {
  if (answer.bytes.size() - answer.used < n) answer.bytes.resize(std::max(answer.used + n, 2 * answer.bytes.size()));
  return answer.bytes.data() + answer.used;
}

void commit(HeldAnswer& answer, size_t n, bool diagnostic) {
  answer.used += n;
  if (answer.runs.empty() || answer.runs.back().diagnostic != diagnostic) {
    answer.runs.push_back({answer.used, diagnostic});
  } else {
    answer.runs.back().end = answer.used;
  }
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
  char* dst = reserve(a, kRecordLineMax + 1);
  const int n = format_record(dst, rec, h.writer.edit_flags);
  dst[n] = '\n';
  commit(a, static_cast<size_t>(n) + 1, false);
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
}

void hold_bytes(HeldAnswer& answer, const char* data, size_t n, bool diagnostic) {
  if (n == 0) return;
  memcpy(reserve(answer, n), data, n);
  commit(answer, n, diagnostic);
}

bool holds_diagnostic(const HeldAnswer& answer) {
  return std::any_of(answer.runs.begin(), answer.runs.end(), [](const HeldAnswer::Run& r) { return r.diagnostic; });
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
  for (const HeldAnswer::Run& run : answer.runs) {
    const char* data = answer.bytes.data() + start;
    size_t n = run.end - start;
    start = run.end;
    if (run.diagnostic) {
      if (stop_at_diagnostic) return 1;
      err_write(data, n);
      continue;
    }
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
