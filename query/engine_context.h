// The engine context itself. Front ends use query/engine.h; the engine's own
// layers, the command line (whose option handlers fill the run state) and
// the tests see the parts.
//
// No engine state is global or bound to a thread: each engine function is
// handed the part it works on (the run state, the store, the geometry, the
// output), and the parts of one engine are linked to each other when it is
// made. Only the signal flag is shared by the process, and the route of the
// engine's messages to the sink is set for the length of a run_target call
// on the calling thread (core/message.h).
#pragma once

#include "core/message.h"
#include "core/run_state.h"
#include "output/result_list.h"
#include "query/engine.h"
#include "search/geometry.h"
#include "store/store.h"

namespace vorn {

// engine_create links the store and the output to the run state and the
// geometry beside them.
struct Engine {
  RunState run_state;
  StoreState store_state;
  GeometryState geometry_state;
  OutputState output_state;
  char* root = nullptr;  // a copy of the root given to engine_create, or null
};

// engine_set_epoch on `settings`, the epoch already read (0.001 Julian
// year, kEpochMin..kEpochMax): the command line's --epoch sets it so.
void set_epoch_setting(RunSettings& settings, bool on, int32_t epoch_milliyear);

// run_target once the engine's messages are routed to the sink.
Status run_routed_target(Engine& engine, const Target& target, const Sink& sink, TargetSummary* summary);

// Reads forward from the store's position, offering each record to
// accept_record; returns the number of records read.
int32_t scan_records(Engine& engine);

}  // namespace vorn
