// The sorted result list: a large sorted answer (every match kept, as -whole
// or a large -m gives) and a small top-k (-m 1000), each filing 2,000,000
// records whose magnitudes repeat as a catalogue's do (many equal keys). The
// records come in star-number order, their magnitudes at random.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/bench_support.h"
#include "core/record.h"
#include "core/settings.h"
#include "output/result_list.h"

namespace vorn {

namespace {

constexpr int32_t kRecords = 2000000;

const std::vector<StarRecord>& records() {
  static const std::vector<StarRecord> recs = [] {
    std::vector<StarRecord> v(static_cast<size_t>(kRecords));
    uint32_t x = 12345;
    for (int32_t i = 0; i < kRecords; ++i) {
      x = x * 1664525u + 1013904223u;
      StarRecord& r = v[static_cast<size_t>(i)];
      r.number = i + 1;
      // Magnitudes 5.00 to 20.99 in 0.01 mag: 1,600 values.
      r.mag = static_cast<int16_t>(500 + (x >> 8) % 1600u);
      r.dist = -1;
      r.pm_total = -1;
    }
    return v;
  }();
  return recs;
}

// Files every record into the list, then empties it without printing.
void file_all(benchmark::State& state, int32_t max_records) {
  const std::vector<StarRecord>& recs = records();
  Engine& engine = bench_engine();
  engine_reset(engine);
  OutputState& out = engine.output_state;
  set_sort_keys(engine.run_state, "m");
  engine.run_state.settings.max_records = max_records;
  for (auto _ : state) {
    reset_counters(out);
    if (reserve_result_pool(out, max_records) != 0) state.SkipWithError("no pool");
    for (const StarRecord& r : recs) insert_result(out, r);
    benchmark::DoNotOptimize(out.counters.kept);
    state.PauseTiming();
    release_result_pool(out);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_SortedAnswerWhole(benchmark::State& state) { file_all(state, 999999999); }
BENCHMARK(BM_SortedAnswerWhole)->Unit(benchmark::kMillisecond);

void BM_SortedTopK(benchmark::State& state) { file_all(state, static_cast<int32_t>(state.range(0))); }
BENCHMARK(BM_SortedTopK)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace vorn
