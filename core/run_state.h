// The run state of one engine: the settings and the field table with its
// sort keys and active rows, plus the fault that ends the current target.
//
// Engine code reaches the state of the engine it runs for through the
// calling thread's bound pointer: an engine call binds its own state for the
// call's length (query/engine_binding.h), so several engines can run in
// several threads, and one thread can interleave several engines. The names
// `settings`, `field_table`, `sort_keys` and `active_rows` stand for the
// members of the bound state. A thread that binds nothing (the unit tests)
// works on one default state.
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

// The run state of the thread that binds no engine.
extern RunState default_run_state;
// The calling thread's bound run state; never null.
extern constinit thread_local RunState* bound_run;

// Records a fault of the current target (the first one stands) and returns -1.
int run_fault(Status fault);
inline bool run_faulted() { return bound_run->fault != Status::kOk; }

}  // namespace vorn

#define settings (::vorn::bound_run->settings)
#define field_table (::vorn::bound_run->field_table)
#define sort_keys (::vorn::bound_run->sort_keys)
#define active_rows (::vorn::bound_run->active_rows)
