// A test's own engine context. Every test that reads or changes query state
// makes one (as a fixture's base, or on the stack), so no test sees another's
// settings, geometry, counters or store. Its parts carry the names the engine
// code gives them; reset() is the engine's own reset, the one the fuzzers use.
#pragma once

#include <cstdlib>

#include "query/engine.h"
#include "query/engine_context.h"

namespace vorn {

inline Engine& make_test_engine(const char* root) {
  Engine* engine = engine_create(root);
  if (engine == nullptr) abort();
  return *engine;
}

struct TestEngine {
  explicit TestEngine(const char* root = nullptr) : engine(make_test_engine(root)) {}
  ~TestEngine() { engine_destroy(&engine); }
  TestEngine(const TestEngine&) = delete;
  TestEngine& operator=(const TestEngine&) = delete;

  void reset() { engine_reset(engine); }

  Engine& engine;
  RunState& run = engine.run_state;
  RunSettings& settings = run.settings;
  FieldEntry* const field_table = run.field_table;
  FieldEntry** const sort_keys = run.sort_keys;
  FieldEntry** const active_rows = run.active_rows;
  GeometryState& geometry = engine.geometry_state;
  OutputState& out = engine.output_state;
  TargetCounters& counters = out.counters;
  StoreState& store = engine.store_state;
};

}  // namespace vorn
