#include "query/traversal.h"

#include <algorithm>

#include "core/settings.h"
#include "output/format.h"
#include "core/console.h"
#include "core/run_state.h"
#include "output/result_list.h"
#include "query/epoch_window.h"
#include "query/engine_context.h"
#include "search/geometry.h"
#include "store/store.h"

namespace vorn {

namespace {


// The last RA of the chunk that holds v. For chunk 77 this lies beyond 360
// degrees, which is harmless: no record holds an RA above kLastRa.
int32_t chunk_end(int32_t v) { return v | (kChunkWidth - 1); }

// Appends the slices of [s, hi] (s <= hi, one chunk at a time).
int append_linear(int32_t s, int32_t hi, MasRange* slices, int n) {
  while (chunk_end(s) < hi && n < kMaxSlices - 1) {
    slices[n++] = {s, chunk_end(s)};
    s = chunk_end(s) + 1;
  }
  slices[n++] = {s, hi};
  return n;
}

// Reduces an RA bound into 0..kLastRa.
int32_t reduce_ra(int32_t ra) {
  int32_t r = ra % kRaLimit;
  return r < 0 ? r + kRaLimit : r;
}

// Visits slice numbers by distance from the middle one, the lower number
// first at equal distance: m, m-1, m+1, m-2, m+2, ...
int outward_slices(int n, int* order) {
  int m = n / 2, count = 0;
  order[count++] = m;
  for (int step = 1; count < n; ++step) {
    if (m - step >= 0) order[count++] = m - step;
    if (m + step < n && count < n) order[count++] = m + step;
  }
  return count;
}

// Zone starts in the order they are searched; returns their count.
int zone_order(int32_t spd_lo, int32_t spd_hi, bool outward, int32_t* zones, int max_zones) {
  int32_t mid = static_cast<int32_t>((static_cast<int64_t>(spd_lo) + spd_hi) / 2);
  if (spd_lo > spd_hi) std::swap(spd_lo, spd_hi);
  const int64_t first = static_cast<int64_t>(spd_lo / kZoneHeight) * kZoneHeight;
  const int64_t last = static_cast<int64_t>(spd_hi / kZoneHeight) * kZoneHeight;
  int n = 0;
  if (!outward) {
    for (int64_t z = first; z <= last && n < max_zones; z += kZoneHeight) zones[n++] = static_cast<int32_t>(z);
    return n;
  }
  // From the zone holding the midpoint, alternately away on either side; the
  // first step goes towards lower SPD when the midpoint lies in the lower
  // half of its zone.
  const int64_t z_mid = static_cast<int64_t>(mid / kZoneHeight) * kZoneHeight;
  const int64_t d = (mid - z_mid <= kZoneHeight / 2) ? -kZoneHeight : kZoneHeight;
  int skipped_in_row = 0;
  for (int64_t i = 0; skipped_in_row < 2 && n < max_zones; ++i) {
    const int64_t candidates[2] = {z_mid + i * d, z_mid - i * d};
    for (int c = 0; c < (i == 0 ? 1 : 2) && skipped_in_row < 2; ++c) {
      const int64_t z = candidates[c];
      if (z < first || z > last) {
        ++skipped_in_row;
      } else {
        skipped_in_row = 0;
        if (n < max_zones) zones[n++] = static_cast<int32_t>(z);
      }
    }
  }
  return n;
}

// Every zone start of the widest band (0 to 180 degrees of SPD) fits.
constexpr int kMaxZoneStarts = kSpdLimit / kZoneHeight + 2;

int32_t walk_whole_catalogue(Engine& engine, RecordVisitor accept) {
  StoreState& store = engine.store_state;
  int32_t tested = 0;
  StarRecord rec{};
  set_scan_scope(store, kScopeCatalogue);
  seek_number(store, 1);
  while (next_record(store, &rec) >= 1) {
    if (signal_pending()) {
      run_fault(engine.run_state, Status::kInterrupted);
      break;
    }
    ++tested;
    if (accept(engine.output_state, &rec) < 0) break;
  }
  return tested;
}

int32_t walk_window(Engine& engine, MasRange ra_window, MasRange spd_band, RecordVisitor accept) {
  RunState& run = engine.run_state;
  RunSettings& settings = run.settings;
  StoreState& store = engine.store_state;
  set_scan_scope(store, kScopeChunk);
  MasRange slices[kMaxSlices];
  const int n_slices = build_slices({reduce_ra(ra_window.lo), reduce_ra(ra_window.hi)}, slices);
  const bool outward = (settings.run_flags & kRunOutward) != 0;
  int slice_order[kMaxSlices];
  if (outward) {
    outward_slices(n_slices, slice_order);
  } else {
    for (int i = 0; i < n_slices; ++i) slice_order[i] = i;
  }
  int32_t zones[kMaxZoneStarts];
  const int n_zones = zone_order(spd_band.lo, spd_band.hi, outward, zones, kMaxZoneStarts);
  const int32_t spd_lo = std::min(spd_band.lo, spd_band.hi);
  const int32_t spd_hi = std::max(spd_band.lo, spd_band.hi);

  int32_t tested = 0;
  bool stopped = false;
  StarRecord rec{};
  const bool at_epoch_with_centre = settings.at_epoch && engine.geometry_state.distance_threshold >= 0.0;
  for (int zi = 0; zi < n_zones && !stopped; ++zi) {
    for (int si = 0; si < n_slices; ++si) {
      MasRange slice = slices[slice_order[si]];
      int32_t band_lo = spd_lo, band_hi = spd_hi;
      // At an epoch the window holds the reach of the fastest chunk of the
      // zones; each chunk slot is walked over its own stars' reach only.
      if (at_epoch_with_centre && !narrow_to_slot_reach(engine, zones[zi], &slice, &band_lo, &band_hi)) continue;
      if (settings.run_flags & kRunVerbose) err_printf("....Search RA [%d,%d]\n", slice.lo, slice.hi);
      // After a stop the remaining slices of this zone are still positioned
      // (and traced), but nothing more is read from them.
      store_read_ahead_to(store, slice.hi);
      if (seek_zone_ra(store, slice.lo, zones[zi]) <= 0 || stopped) continue;
      // Every record read counts as tested, the one past the slice's end
      // included; only those inside the band are offered.
      for (;;) {
        int32_t read = 0;
        const int got = next_record_in_band(store, &rec, slice.hi, band_lo, band_hi, &read);
        tested += read;
        if (signal_pending()) run_fault(run, Status::kInterrupted);
        // A fault ends the walk at once; a full unsorted answer only ends
        // the reading.
        if (run_faulted(run)) return tested;
        if (got < 1) break;
        if (accept(engine.output_state, &rec) < 0) {
          if (run_faulted(run)) return tested;
          stopped = true;
          break;
        }
      }
    }
  }
  return tested;
}

}  // namespace

int build_slices(MasRange ra_window, MasRange slices[kMaxSlices]) {
  const int32_t lo = ra_window.lo, hi = ra_window.hi;
  if (lo <= hi) return append_linear(lo, hi, slices, 0);
  // A window through RA 0: from lo to the end of the circle chunk by chunk,
  // then from 0 to hi.
  int n = 0;
  int32_t s = lo;
  for (;;) {
    slices[n++] = {s, chunk_end(s)};
    if (chunk_end(s) > kLastRa) break;
    s = chunk_end(s) + 1;
  }
  return append_linear(0, hi, slices, n);
}

int32_t traverse_zones(Engine& engine, const MasRange* ra_window, const MasRange* spd_band, RecordVisitor accept) {
  StoreState& store = engine.store_state;
  if (accept == nullptr) accept = print_record;
  if (!store_ready(store)) store_init(store);
  const int saved_scope = engine.run_state.settings.scan_scope;
  int32_t tested = (ra_window == nullptr || spd_band == nullptr) ? walk_whole_catalogue(engine, accept)
                                                                  : walk_window(engine, *ra_window, *spd_band, accept);
  set_scan_scope(store, saved_scope);
  return tested;
}

int32_t search_window(Engine& engine, const MasRange* ra_window, const MasRange* spd_band) {
  RunState& run = engine.run_state;
  RunSettings& settings = run.settings;
  const FieldEntry& a_row = run.field_table[kRowA];
  const FieldEntry& d_row = run.field_table[kRowD];
  const RecordVisitor accept = accept_visitor(engine.output_state);
  if (!a_row.active && !d_row.active) return traverse_zones(engine, ra_window, spd_band, accept);

  MasRange band = spd_band != nullptr ? *spd_band : MasRange{0, kSpdLimit};
  if (d_row.active) {
    // At another epoch the d limits hold for the moved positions: the band
    // keeps every star that can have moved into them.
    const int32_t margin = settings.at_epoch ? epoch_margin(engine) : 0;
    band.lo = std::max(band.lo, d_row.min > margin ? d_row.min - margin : 0);
    band.hi = std::min(band.hi, d_row.max < kSpdLimit - margin ? d_row.max + margin : kSpdLimit);
    if (band.lo > band.hi) return 0;
  }

  // Pieces of the window and of the a limits; a range through RA 0 is two pieces.
  auto split = [](int32_t lo, int32_t hi, MasRange* pieces) {
    if (lo <= hi) {
      pieces[0] = {lo, hi};
      return 1;
    }
    pieces[0] = {lo, kLastRa};
    pieces[1] = {0, hi};
    return 2;
  };
  MasRange window_pieces[2], limit_pieces[2];
  const int n_window = ra_window != nullptr ? split(ra_window->lo, ra_window->hi, window_pieces)
                                            : split(0, kLastRa, window_pieces);
  // An RA limit narrows nothing at another epoch: a star's motion in RA has
  // no bound near a pole.
  const bool narrow_ra = a_row.active && !settings.at_epoch;
  const int n_limit = narrow_ra ? split(a_row.min, a_row.max, limit_pieces) : split(0, kLastRa, limit_pieces);

  int32_t total = 0;
  for (int w = 0; w < n_window; ++w) {
    if (window_pieces[w].lo < 0) continue;
    for (int l = 0; l < n_limit; ++l) {
      if (limit_pieces[l].lo < 0) continue;
      MasRange piece = {std::max(window_pieces[w].lo, limit_pieces[l].lo),
                        std::min(window_pieces[w].hi, limit_pieces[l].hi)};
      if (piece.lo <= piece.hi) total += traverse_zones(engine, &piece, &band, accept);
      if (run_faulted(run)) break;
    }
  }
  return total;
}

}  // namespace vorn
