// The per-record chain of every query: decoding a loaded chunk, the filter
// (with and without a centre) and the line formatter. The stars are those of
// the synthetic zone 120 (the fullest), generated in memory or written to a
// temporary folder, so these benchmarks need no catalogue.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "astrometry/star_epoch.h"
#include "bench/bench_support.h"
#include "core/record.h"
#include "core/run_state.h"
#include "core/settings.h"
#include "output/format.h"
#include "search/filter.h"
#include "search/geometry.h"
#include "store/store.h"
#include "tools/mkcat/generator.h"

namespace vorn {

namespace {

constexpr int kZone = 120;

const std::vector<StarRecord>& zone_records() {
  static const std::vector<StarRecord> stars = zone_stars(GenConfig{}, kZone);
  return stars;
}

// Zone 120 written once into a temporary folder, removed at exit.
const std::string& zone_folder() {
  static const std::string dir = [] {
    char name[] = "/tmp/vorn-bench-XXXXXX";
    std::string d = mkdtemp(name) != nullptr ? name : "";
    GenConfig cfg;
    cfg.zones = {kZone};
    if (d.empty() || write_catalogue(cfg, d) != 0) exit(1);
    atexit([] {
      std::string path = zone_folder() + "/z120.bin";
      unlink(path.c_str());
      rmdir(zone_folder().c_str());
    });
    return d;
  }();
  return dir;
}

// Decoding alone: the records of the zone's fullest chunk, walked again and
// again under the scan scope one chunk.
void BM_DecodeChunk(benchmark::State& state) {
  StoreState& store = bench_engine().store_state;
  store_reset(store);
  setenv("VORNroot", zone_folder().c_str(), 1);
  store.run->settings.run_flags = 0;
  int fullest = 0;
  int32_t most = -1;
  if (vorn_zopen(store, kZone) != 0) state.SkipWithError("zone 120 not opened");
  for (int slot = 0; slot < kChunkSlots; ++slot) {
    if (read_chunk(store, slot) == 0 && store.records_length > most) {
      most = store.records_length;
      fullest = slot;
    }
  }
  if (read_chunk(store, fullest) != 0) state.SkipWithError("chunk not loaded");
  walk_loaded_chunk(state);
  set_scan_scope(store, kScopeCatalogue);
  store_reset(store);
}
BENCHMARK(BM_DecodeChunk);

// The filter of a number, zone or whole-sky target: no centre, no limits.
void BM_FilterWithoutCentre(benchmark::State& state) {
  std::vector<StarRecord> stars = zone_records();
  Engine& engine = bench_engine();
  engine_reset(engine);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(filter_record(engine.run_state, engine.geometry_state, &stars[i]));
    if (++i == stars.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FilterWithoutCentre);

// The filter of a cone of the default radius, offered the stars of the
// zone's part of its RA window: most pass, the ones in the corners do not.
void BM_FilterCone(benchmark::State& state) {
  const std::vector<StarRecord>& zone = zone_records();
  const StarRecord& middle = zone[zone.size() / 2];
  const double ra0 = middle.ra / kMasPerDegree;
  const double dec0 = middle.spd / kMasPerDegree - 90.0;
  constexpr double kRadius = 0.125;
  const int32_t half_width = static_cast<int32_t>(kRadius / std::cos(dec0 * kDegToRad) * kMasPerDegree);
  const int32_t half_height = static_cast<int32_t>(kRadius * kMasPerDegree);
  std::vector<StarRecord> offered;
  for (const StarRecord& s : zone) {
    if (std::abs(s.ra - middle.ra) <= half_width && std::abs(s.spd - middle.spd) <= half_height) offered.push_back(s);
  }
  Engine& engine = bench_engine();
  engine_reset(engine);
  GeometryState& geometry = engine.geometry_state;
  geometry.rotation = center_rotation(ra0, dec0);
  const double chord = 2.0 * std::sin(kRadius / 2.0 * kDegToRad);
  geometry.distance_threshold = chord * chord;
  size_t i = 0;
  int64_t matches = 0;
  for (auto _ : state) {
    matches += filter_record(engine.run_state, geometry, &offered[i]);
    if (++i == offered.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["offered"] = static_cast<double>(offered.size());
  state.counters["matched"] = benchmark::Counter(static_cast<double>(matches), benchmark::Counter::kAvgIterations);
  engine_reset(engine);
}
BENCHMARK(BM_FilterCone);

// One star of the zone moved to J2016.0 per iteration (vorn --epoch): the
// position by its space motion and the two errors at the epoch.
void BM_StarToEpoch(benchmark::State& state) {
  const std::vector<StarRecord>& zone = zone_records();
  size_t i = 0;
  int64_t ra_sum = 0;
  for (auto _ : state) {
    StarRecord rec = zone[i];
    star_to_epoch(&rec, 2016000);
    ra_sum += rec.ra;
    if (++i == zone.size()) i = 0;
  }
  benchmark::DoNotOptimize(ra_sum);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StarToEpoch);

// One record line per iteration, for the edit flags given as the argument:
// 6 (the default), 1 (sexagesimal), 16 (mas) and 8 (x and y of a cone).
void BM_FormatRecord(benchmark::State& state) {
  const int flags = static_cast<int>(state.range(0));
  std::vector<StarRecord> stars = zone_records();
  for (StarRecord& s : stars) {
    // A cone's records carry a distance and, with flag 8, the projections.
    s.dist = (flags & kEditXY) ? s.number % 450000 : -1;
    s.x = s.number % 300000 - 150000;
    s.y = s.number % 200000 - 100000;
  }
  char line[kRecordLineMax];
  size_t i = 0;
  int64_t bytes = 0;
  for (auto _ : state) {
    bytes += format_record(line, stars[i], flags);
    benchmark::DoNotOptimize(line);
    if (++i == stars.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_FormatRecord)->Arg(6)->Arg(1)->Arg(16)->Arg(8);

}  // namespace

}  // namespace vorn
