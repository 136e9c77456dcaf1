// The run state of one engine: the settings and the field table with its
// sort keys and active rows, plus the fault that ends the current target.
//
// Each engine owns one (query/engine_context.h), and engine code is handed
// the run state it works on: nothing here is shared between engines, so
// several engines can run in several threads, and one thread can interleave
// several engines.
#pragma once

#include <cstdint>

#include "core/record.h"
#include "core/settings.h"
#include "core/status.h"

namespace vorn {

struct RunState {
  RunSettings settings;
  FieldEntry field_table[kFieldRows + 1];
  FieldEntry* sort_keys[kMaxSortKeys];     // into field_table; ends at the first null or after 16
  FieldEntry* active_rows[kFieldRows + 1]; // into field_table, in table order, ended by null
  // Set where the current target cannot go on (a refused target, refused
  // memory, a stopped sink, a signal, an unusable catalogue); the walks stop
  // when it is set and the engine returns it. kOk while all is well.
  Status fault = Status::kOk;
};

// Puts `state` in its start state: default settings, the table's rows at
// their start values, no sort keys, no active rows, no fault.
void reset_run_state(RunState& state);

// Records a fault of the current target (the first one stands) and returns -1.
int run_fault(RunState& run, Status fault);
inline bool run_faulted(const RunState& run) { return run.fault != Status::kOk; }

}  // namespace vorn
