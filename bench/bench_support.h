// Helpers shared by the benchmarks.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "core/record.h"
#include "core/run_state.h"
#include "core/settings.h"
#include "query/engine.h"
#include "query/engine_context.h"
#include "store/store.h"

namespace vorn {

// The benchmarks' engine context, made on first use.
inline Engine& bench_engine() {
  static Engine* const engine = [] {
    Engine* made = engine_create(nullptr);
    if (made == nullptr) abort();
    return made;
  }();
  return *engine;
}

// Walks the loaded chunk from its first record to its last under the scan
// scope one chunk, once per iteration: decoding alone, the chunk's records
// held after the first pass.
inline void walk_loaded_chunk(benchmark::State& state) {
  StoreState& store = bench_engine().store_state;
  set_scan_scope(store, kScopeChunk);
  int64_t records = 0;
  StarRecord rec{};
  for (auto _ : state) {
    store.cursor = 0;
    while (next_record(store, &rec) == 1) ++records;
    benchmark::DoNotOptimize(rec);
  }
  state.SetItemsProcessed(records);
}

}  // namespace vorn
