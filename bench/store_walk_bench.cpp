// The store's speed: walking the whole catalogue, decoding a loaded chunk,
// and positioning by star number and by right ascension.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "bench/bench_support.h"
#include "core/run_state.h"
#include "core/settings.h"
#include "store/store.h"
#include "tools/mkcat/generator.h"
#include "tools/mkcat/rng.h"

namespace vorn {

namespace {

// The catalogue folder, written in full on first use when it lacks zone 169.
const std::string& catalogue() {
  static std::string dir = [] {
    const char* env = getenv("VORN_BENCH_CATALOGUE");
    std::string d = env != nullptr ? env : VORN_BENCH_CATALOGUE_DIR;
    struct stat st;
    if (stat((d + "/z169.bin").c_str(), &st) != 0) {
      fprintf(stderr, "writing the synthetic catalogue into %s\n", d.c_str());
      std::string parent = d.substr(0, d.find_last_of('/'));
      mkdir(parent.c_str(), 0755);
      if (write_catalogue(GenConfig{}, d) != 0) exit(1);
    }
    return d;
  }();
  return dir;
}

void open_catalogue() {
  StoreState& store = bench_engine().store_state;
  store_reset(store);
  setenv("VORNroot", catalogue().c_str(), 1);
  store.run->settings.run_flags = 0;
}

void BM_WalkWholeCatalogue(benchmark::State& state) {
  StoreState& store = bench_engine().store_state;
  open_catalogue();
  set_scan_scope(store, kScopeCatalogue);
  int64_t records = 0;
  StarRecord rec{};
  for (auto _ : state) {
    if (seek_number(store, 1) != 0) state.SkipWithError("seek_number(store, 1) failed");
    while (next_record(store, &rec) == 1) ++records;
    benchmark::DoNotOptimize(rec);
  }
  state.SetItemsProcessed(records);
  state.counters["records"] = static_cast<double>(records) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WalkWholeCatalogue)->Unit(benchmark::kMillisecond)->Iterations(3);

// Decoding alone: one large chunk, loaded once, walked again and again.
void BM_DecodeLoadedChunk(benchmark::State& state) {
  StoreState& store = bench_engine().store_state;
  open_catalogue();
  if (vorn_zopen(store, 120) != 0 || read_chunk(store, 20) != 0) state.SkipWithError("zone 120 chunk 20 not loaded");
  walk_loaded_chunk(state);
}
BENCHMARK(BM_DecodeLoadedChunk);

// Star-number lookups at random over the whole catalogue, each followed by
// the read of its record.
void BM_SeekRandomNumber(benchmark::State& state) {
  StoreState& store = bench_engine().store_state;
  open_catalogue();
  set_scan_scope(store, kScopeCatalogue);
  Rng rng(7);
  StarRecord rec{};
  for (auto _ : state) {
    int32_t n = 1 + static_cast<int32_t>(rng.below(kCatalogueStars));
    if (seek_number(store, n) != 0 || next_record(store, &rec) != 1) state.SkipWithError("lookup failed");
    benchmark::DoNotOptimize(rec);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SeekRandomNumber);

// Positioning by RA inside one zone with its chunks loaded in turn, as a
// cone search does for each slice.
void BM_SeekZoneRa(benchmark::State& state) {
  StoreState& store = bench_engine().store_state;
  open_catalogue();
  Rng rng(11);
  for (auto _ : state) {
    int32_t ra = static_cast<int32_t>(rng.below(1296000000));
    int32_t spd = 100 * kZoneHeight + static_cast<int32_t>(rng.below(kZoneHeight));
    benchmark::DoNotOptimize(seek_zone_ra(store, ra, spd));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SeekZoneRa);

}  // namespace

}  // namespace vorn
