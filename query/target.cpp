// One target from its begin event to its end event: dispatch by kind, the
// walk, the sorted answer, and the figures.
#include <cstdio>

#include "core/console.h"
#include "core/run_state.h"
#include "output/result_list.h"
#include "query/engine_binding.h"
#include "query/traversal.h"
#include "query/window.h"
#include "store/store.h"

namespace vorn {

namespace {

constexpr size_t kFormedTextSize = 64;

// The text of a target given without one.
const char* formed_text(const Target& target, char* room) {
  switch (target.kind) {
    case TargetKind::kCenter:
      snprintf(room, kFormedTextSize, "%.7f %+.7f", target.ra_deg, target.dec_deg);
      break;
    case TargetKind::kNumber:
      snprintf(room, kFormedTextSize, "%ld", static_cast<long>(target.first));
      break;
    case TargetKind::kRange:
      snprintf(room, kFormedTextSize, "%ld-%ld", static_cast<long>(target.first), static_cast<long>(target.last));
      break;
    case TargetKind::kZone:
      snprintf(room, kFormedTextSize, "%ld", static_cast<long>(target.zone));
      break;
    case TargetKind::kWholeSky:
      return "(whole)";
  }
  return room;
}

int32_t run_center(const Target& target) {
  if (sort_keys[0] == &field_table[kRowR] && field_table[kRowR].sort_dir > 0) settings.run_flags |= kRunOutward;
  return vorn_center(target.ra_deg, target.dec_deg);
}

// The i row holds the range while the target runs. The command line keeps
// the row active for every number target; a front end that did not ask for
// it gets it for this target only.
int32_t run_numbers(const Target& target) {
  FieldEntry& row = field_table[kRowI];
  const FieldEntry saved = row;
  row.min = target.first;
  row.max = target.last;
  if (!saved.active) {
    row.active = 1;
    build_active_rows();
  }
  const int32_t tested = seek_number(row.min) == 0 ? scan_records() : 0;
  if (!saved.active) {
    row = saved;
    build_active_rows();
  }
  return tested;
}

int32_t run_zone(const Target& target) {
  if (vorn_zopen(target.zone) != 0) return 0;
  // A zone that is already open may have been read partly by an earlier
  // target; its listing still starts at its first star.
  store_rewind_zone();
  return scan_records();
}

}  // namespace

int32_t scan_records() {
  StarRecord rec{};
  int32_t count = 0;
  // Without the stop of "-i" with a value, a number target goes on testing
  // to the end of the scope after its last star. The numbers rise along the
  // walk, so once one lies above the range every later record is rejected:
  // the store counts them without decoding them.
  const FieldEntry& numbers = field_table[kRowI];
  const bool count_the_rest = numbers.active && settings.overrun_verdict == 0;
  const RecordVisitor accept = accept_visitor();
  while (next_record(&rec) > 0) {
    if (signal_pending()) {
      run_fault(Status::kInterrupted);
      break;
    }
    ++count;
    if (accept(&rec) < 0) break;
    if (count_the_rest && rec.number > numbers.max) {
      bool failed = false;
      count += skip_records_above(numbers.max, &failed);
      if (failed) break;
    }
  }
  return count;
}

Status run_bound_target(const Target& target, const Sink& sink, TargetSummary* summary) {
  bound_run->fault = Status::kOk;
  if (sort_keys[0] != nullptr && reserve_result_pool(settings.max_records) != 0) return Status::kNoMemory;
  const Sink* const outer_sink = bound_output->sink;
  bound_output->sink = &sink;
  reset_counters();
  settings.run_flags &= static_cast<uint8_t>(~kRunOutward);

  char room[kFormedTextSize];
  const char* text = target.text != nullptr ? target.text : formed_text(target, room);
  int32_t tested = 0;
  if (sink.target_begin != nullptr && sink.target_begin(sink.user, target.kind, text) < 0) {
    run_fault(Status::kSinkStopped);
  } else {
    switch (target.kind) {
      case TargetKind::kCenter:
        tested = run_center(target);
        break;
      case TargetKind::kNumber:
      case TargetKind::kRange:
        tested = run_numbers(target);
        break;
      case TargetKind::kZone:
        tested = run_zone(target);
        break;
      case TargetKind::kWholeSky:
        tested = search_window(nullptr, nullptr);
        break;
    }
  }
  // A fault ends the target where it stands: no sorted answer, no end event.
  if (sort_keys[0] != nullptr) {
    if (run_faulted()) {
      discard_results();
    } else {
      deliver_results();
    }
  }
  TargetSummary figures;
  figures.matches = counters.matches;
  figures.tested = tested;
  figures.delivered = counters.kept;
  figures.max_records = settings.max_records;
  figures.truncated = counters.truncated != 0;
  if (!run_faulted() && sink.target_end != nullptr && sink.target_end(sink.user, figures) < 0) {
    run_fault(Status::kSinkStopped);
  }
  if (summary != nullptr) *summary = figures;
  bound_output->sink = outer_sink;
  return bound_run->fault;
}

}  // namespace vorn
