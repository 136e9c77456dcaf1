// The engine's life, its settings, and the routing of a call's messages.
#include "query/engine.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "astrometry/astrometry.h"
#include "core/convert.h"
#include "query/engine_context.h"

namespace vorn {

namespace {

// A sink without a message member drops the engine's messages rather than
// letting them reach the process's streams.
void drop_message(void*, MessageChannel, const char*, size_t) {}

// Clears what runs accumulate: the run state, the last target's geometry, the output's sink and
// its counters. engine_create and engine_reset both end with it.
void start_state(Engine& engine) {
  reset_run_state(engine.run_state);
  engine.geometry_state = GeometryState{};
  engine.output_state.sink = nullptr;
  reset_counters(engine.output_state);
}

}  // namespace

Engine* engine_create(const char* root) {
  // With nothrow, a refused allocation gives null instead of an exception.
  Engine* engine = new (std::nothrow) Engine{};
  if (engine == nullptr) return nullptr;
  if (root != nullptr) {
    // The root is copied, so the caller's string need not outlive the engine; a null root stays
    // null.
    engine->root = strdup(root);
    if (engine->root == nullptr) {
      delete engine;
      return nullptr;
    }
  }
  // The parts are linked to members of this same Engine object, which is why it is made on the
  // heap and handed out by pointer.
  engine->store_state.run = &engine->run_state;
  engine->output_state.run = &engine->run_state;
  engine->output_state.geometry = &engine->geometry_state;
  engine->store_state.configured_root = engine->root;
  start_state(*engine);
  return engine;
}

void engine_destroy(Engine* engine) {
  if (engine == nullptr) return;
  engine_reset(*engine);
  release_result_pool(engine->output_state);
  free(engine->root);
  delete engine;
}

void engine_reset(Engine& engine) {
  store_reset(engine.store_state);
  // The store is pointed at this engine's root copy again after store_reset.
  engine.store_state.configured_root = engine.root;
  // The list is emptied; its pool stays for the next sorted target, and the
  // random source goes on (it decides nothing an answer shows).
  discard_results(engine.output_state);
  start_state(engine);
}

void engine_set_radius(Engine& engine, double lo_deg, double hi_deg) {
  set_radius_rows(engine.run_state, lo_deg, hi_deg);
}

void engine_set_box(Engine& engine, double width_deg, double height_deg) {
  // The box rows take half-sizes: a 2 x 1 degree box gives 1 and 0.5.
  set_box_rows(engine.run_state, width_deg / 2, height_deg / 2);
  build_active_rows(engine.run_state);
}

int engine_set_limits(Engine& engine, char letter, double min, double max) {
  constexpr int kBothValues = 0x03;
  if (set_field_limits(engine.run_state, letter, min, max, kBothValues) != 0) return -1;
  // The active rows are rebuilt only after the limits were accepted.
  build_active_rows(engine.run_state);
  return 0;
}

int engine_set_sort(Engine& engine, const char* keys) {
  FieldEntry* saved[kMaxSortKeys];
  // The old keys are saved and cleared, so a new key list does not add to the old one, and a
  // refused one puts the old keys back.
  memcpy(saved, engine.run_state.sort_keys, sizeof saved);
  for (FieldEntry*& key : engine.run_state.sort_keys) key = nullptr;
  if (set_sort_keys(engine.run_state, keys) != 0) {
    memcpy(engine.run_state.sort_keys, saved, sizeof saved);
    return -1;
  }
  return 0;
}

void engine_set_max_records(Engine& engine, int32_t n) {
  // Zero or negative counts become 1, e.g. 0 gives 1.
  engine.run_state.settings.max_records = n > 0 ? n : 1;
}

void engine_set_edit_flags(Engine& engine, int32_t flags) {
  engine.run_state.settings.edit_flags = flags;
}

void engine_set_zone_only(Engine& engine, bool on) {
  engine.run_state.settings.scan_scope = on ? kScopeZone : kScopeCatalogue;
}

void engine_set_number_stop(Engine& engine, bool on) {
  // The filter's verdict on a number above the range; a negative one stops
  // the walk.
  engine.run_state.settings.overrun_verdict = on ? -1 : 0;
}

void set_epoch_setting(RunSettings& settings, bool on, int32_t epoch_milliyear) {
  settings.at_epoch = on;
  settings.epoch = on ? epoch_milliyear : 0;
}

int engine_set_epoch(Engine& engine, bool on, double julian_year) {
  int32_t epoch = 0;
  // The year is converted only when on; a refusal returns before anything is set, so the setting
  // stays unchanged.
  if (on && epoch_from_year(julian_year, &epoch) != 0) return -1;
  set_epoch_setting(engine.run_state.settings, on, epoch);
  return 0;
}

void engine_set_verbose(Engine& engine, bool on) {
  if (on) {
    engine.run_state.settings.run_flags |= kRunVerbose;
  } else {
    // The cast is needed because ~ widens the flag to int.
    engine.run_state.settings.run_flags &= static_cast<uint8_t>(~kRunVerbose);
  }
}

const RunSettings& engine_settings(const Engine& engine) {
  return engine.run_state.settings;
}

void engine_copy_settings(Engine& to, const Engine& from) {
  if (&to == &from) return;
  RunState& run = to.run_state;
  // Copying the run state also copies pointers into `from`'s field table; they are moved to the
  // same offsets in `to`'s table, e.g. from_table + 3 becomes run.field_table + 3.
  run = from.run_state;
  // The sort keys and active rows point into the table they belong to.
  const FieldEntry* from_table = from.run_state.field_table;
  auto rebase = [&](FieldEntry* p) { return p == nullptr ? nullptr : run.field_table + (p - from_table); };
  for (FieldEntry*& key : run.sort_keys) key = rebase(key);
  for (FieldEntry*& row : run.active_rows) row = rebase(row);
  // A fault recorded in `from` does not carry over to `to`.
  run.fault = Status::kOk;
}

// Sorting is judged by the first key alone.
bool engine_sorts(const Engine& engine) { return engine.run_state.sort_keys[0] != nullptr; }

bool engine_row_active(const Engine& engine, char letter) {
  // The const_cast is needed because find_field takes a non-const run state.
  const FieldEntry* row = find_field(const_cast<RunState&>(engine.run_state), letter);
  return row != nullptr && row->active != 0;
}

Status run_target(Engine& engine, const Target& target, const Sink& sink, TargetSummary* summary) {
  const MessageRoute outer_route =
      set_message_route({sink.message != nullptr ? sink.message : drop_message, sink.user});
  const Status status = run_routed_target(engine, target, sink, summary);
  set_message_route(outer_route);
  return status;
}

Target center_target(double ra_deg, double dec_deg, const char* text) {
  Target t;
  t.kind = TargetKind::kCenter;
  t.ra_deg = ra_deg;
  t.dec_deg = dec_deg;
  t.text = text;
  return t;
}

Target number_target(int32_t number, const char* text) {
  Target t;
  t.kind = TargetKind::kNumber;
  t.first = number;
  // A number target is a range of one number, first equal to last.
  t.last = number;
  t.text = text;
  return t;
}

Target range_target(int32_t first, int32_t last, const char* text) {
  Target t;
  t.kind = TargetKind::kRange;
  t.first = first;
  t.last = last;
  t.text = text;
  return t;
}

Target zone_target(int32_t zone, const char* text) {
  Target t;
  t.kind = TargetKind::kZone;
  t.zone = zone;
  t.text = text;
  return t;
}

// A default Target already has kind kWholeSky.
Target whole_sky_target() { return Target{}; }

}  // namespace vorn
