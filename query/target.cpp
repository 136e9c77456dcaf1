// One target from its begin event to its end event: dispatch by kind, the
// walk, the sorted answer, and the figures.
#include <cstdio>

#include "core/console.h"
#include "core/run_state.h"
#include "output/result_list.h"
#include "query/engine_context.h"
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

int32_t run_center(Engine& engine, const Target& target) {
  RunState& run = engine.run_state;
  RunSettings& settings = run.settings;
  const FieldEntry& r_row = run.field_table[kRowR];
  if (run.sort_keys[0] == &r_row && r_row.sort_dir > 0) settings.run_flags |= kRunOutward;
  return vorn_center(engine, target.ra_deg, target.dec_deg);
}

// The i row holds the range while the target runs. The command line keeps
// the row active for every number target; a front end that did not ask for
// it gets it for this target only.
int32_t run_numbers(Engine& engine, const Target& target) {
  RunState& run = engine.run_state;
  FieldEntry& row = run.field_table[kRowI];
  const FieldEntry saved = row;
  row.min = target.first;
  row.max = target.last;
  if (!saved.active) {
    row.active = 1;
    build_active_rows(run);
  }
  const int32_t tested = seek_number(engine.store_state, row.min) == 0 ? scan_records(engine) : 0;
  if (!saved.active) {
    row = saved;
    build_active_rows(run);
  }
  return tested;
}

int32_t run_zone(Engine& engine, const Target& target) {
  StoreState& store = engine.store_state;
  if (vorn_zopen(store, target.zone) != 0) return 0;
  // A zone that is already open may have been read partly by an earlier
  // target; its listing still starts at its first star.
  store_rewind_zone(store);
  return scan_records(engine);
}

}  // namespace

int32_t scan_records(Engine& engine) {
  RunState& run = engine.run_state;
  RunSettings& settings = run.settings;
  StoreState& store = engine.store_state;
  StarRecord rec{};
  int32_t count = 0;
  // Without the stop of "-i" with a value, a number target goes on testing
  // to the end of the scope after its last star. The numbers rise along the
  // walk, so once one lies above the range every later record is rejected:
  // the store counts them without decoding them.
  const FieldEntry& numbers = run.field_table[kRowI];
  const bool count_the_rest = numbers.active && settings.overrun_verdict == 0;
  const RecordVisitor accept = accept_visitor(engine.output_state);
  while (next_record(store, &rec) > 0) {
    if (signal_pending()) {
      run_fault(run, Status::kInterrupted);
      break;
    }
    ++count;
    if (accept(engine.output_state, &rec) < 0) break;
    if (count_the_rest && rec.number > numbers.max) {
      bool failed = false;
      count += skip_records_above(store, numbers.max, &failed);
      if (failed) break;
    }
  }
  return count;
}

Status run_routed_target(Engine& engine, const Target& target, const Sink& sink, TargetSummary* summary) {
  RunState& run = engine.run_state;
  RunSettings& settings = run.settings;
  OutputState& out = engine.output_state;
  run.fault = Status::kOk;
  if (run.sort_keys[0] != nullptr && reserve_result_pool(out, settings.max_records) != 0) return Status::kNoMemory;
  const Sink* const outer_sink = out.sink;
  out.sink = &sink;
  reset_counters(out);
  settings.run_flags &= static_cast<uint8_t>(~kRunOutward);

  char room[kFormedTextSize];
  const char* text = target.text != nullptr ? target.text : formed_text(target, room);
  int32_t tested = 0;
  if (sink.target_begin != nullptr && sink.target_begin(sink.user, target.kind, text) < 0) {
    run_fault(run, Status::kSinkStopped);
  } else {
    switch (target.kind) {
      case TargetKind::kCenter:
        tested = run_center(engine, target);
        break;
      case TargetKind::kNumber:
      case TargetKind::kRange:
        tested = run_numbers(engine, target);
        break;
      case TargetKind::kZone:
        tested = run_zone(engine, target);
        break;
      case TargetKind::kWholeSky:
        tested = search_window(engine, nullptr, nullptr);
        break;
    }
  }
  // A fault ends the target where it stands: no sorted answer, no end event.
  if (run.sort_keys[0] != nullptr) {
    if (run_faulted(run)) {
      discard_results(out);
    } else {
      deliver_results(out);
    }
  }
  TargetSummary figures;
  figures.matches = out.counters.matches;
  figures.tested = tested;
  figures.delivered = out.counters.kept;
  figures.max_records = settings.max_records;
  figures.truncated = out.counters.truncated != 0;
  if (!run_faulted(run) && sink.target_end != nullptr && sink.target_end(sink.user, figures) < 0) {
    run_fault(run, Status::kSinkStopped);
  }
  if (summary != nullptr) *summary = figures;
  out.sink = outer_sink;
  return run.fault;
}

}  // namespace vorn
