// The engine context itself and its binding to the calling thread. Front
// ends use query/engine.h; the command line binds its engine for the whole
// run, so that its option handlers write the engine's settings.
#pragma once

#include "core/message.h"
#include "core/run_state.h"
#include "output/result_list.h"
#include "query/engine.h"
#include "search/geometry.h"
#include "store/store.h"

namespace vorn {

// The members carry a suffix: their plain names stand for the bound state.
// engine_create links the store and the output to the run state and the
// geometry beside them.
struct Engine {
  RunState run_state;
  StoreState store_state;
  GeometryState geometry_state;
  OutputState output_state;
  char* root = nullptr;  // a copy of the root given to engine_create, or null
};

// What a binding replaced, to be put back by unbind_engine.
struct EngineBinding {
  StoreState* store_state;
};

// Makes `engine` the calling thread's bound engine until unbind_engine.
// Bindings nest: binding an engine inside another's call is allowed.
EngineBinding bind_engine(Engine& engine);
void unbind_engine(const EngineBinding& previous);

// engine_set_epoch on `settings`, the epoch already read (0.001 Julian
// year, kEpochMin..kEpochMax): the command line's --epoch sets it so.
void set_epoch_setting(RunSettings& settings, bool on, int32_t epoch_milliyear);

// run_target with the engine already bound and the sink already installed.
Status run_bound_target(Engine& engine, const Target& target, const Sink& sink, TargetSummary* summary);

// Reads forward from the store's position, offering each record to
// accept_record; returns the number of records read.
int32_t scan_records(Engine& engine);

}  // namespace vorn
