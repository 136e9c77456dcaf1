// The engine's life, its settings, and the binding of a call to its state.
#include "query/engine.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "astrometry/astrometry.h"
#include "core/convert.h"
#include "query/engine_binding.h"

namespace vorn {

namespace {

// A sink without a message member drops the engine's messages rather than
// letting them reach the process's streams.
void drop_message(void*, MessageChannel, const char*, size_t) {}

// Binds `engine` for the length of one setter.
struct Bound {
  explicit Bound(Engine& engine) : previous(bind_engine(engine)) {}
  ~Bound() { unbind_engine(previous); }
  Bound(const Bound&) = delete;
  Bound& operator=(const Bound&) = delete;
  EngineBinding previous;
};

void start_state(Engine& engine) {
  reset_run_state(engine.run_state);
  engine.geometry_state = GeometryState{};
  engine.output_state.sink = nullptr;
  Bound bound(engine);
  reset_counters();
}

}  // namespace

EngineBinding bind_engine(Engine& engine) {
  const EngineBinding previous = {bound_run, bound_store, bound_geometry, bound_output};
  bound_run = &engine.run_state;
  bound_store = &engine.store_state;
  bound_geometry = &engine.geometry_state;
  bound_output = &engine.output_state;
  return previous;
}

void unbind_engine(const EngineBinding& previous) {
  bound_run = previous.run_state;
  bound_store = previous.store_state;
  bound_geometry = previous.geometry_state;
  bound_output = previous.output_state;
}

Engine* engine_create(const char* root) {
  Engine* engine = new (std::nothrow) Engine{};
  if (engine == nullptr) return nullptr;
  if (root != nullptr) {
    engine->root = strdup(root);
    if (engine->root == nullptr) {
      delete engine;
      return nullptr;
    }
  }
  engine->store_state.configured_root = engine->root;
  start_state(*engine);
  return engine;
}

void engine_destroy(Engine* engine) {
  if (engine == nullptr) return;
  engine_reset(*engine);
  {
    Bound bound(*engine);
    release_result_pool();
  }
  free(engine->root);
  delete engine;
}

void engine_reset(Engine& engine) {
  {
    Bound bound(engine);
    store_reset();
  }
  engine.store_state.configured_root = engine.root;
  // The list is emptied; its pool stays for the next sorted target, and the
  // random source goes on (it decides nothing an answer shows).
  engine.output_state.results.head = kNoNode;
  engine.output_state.results.last = kNoNode;
  start_state(engine);
}

void engine_set_radius(Engine& engine, double lo_deg, double hi_deg) {
  Bound bound(engine);
  set_radius_rows(lo_deg, hi_deg);
}

void engine_set_box(Engine& engine, double width_deg, double height_deg) {
  Bound bound(engine);
  set_box_rows(width_deg / 2, height_deg / 2);
  build_active_rows();
}

int engine_set_limits(Engine& engine, char letter, double min, double max) {
  Bound bound(engine);
  constexpr int kBothValues = 0x03;
  if (set_field_limits(letter, min, max, kBothValues) != 0) return -1;
  build_active_rows();
  return 0;
}

int engine_set_sort(Engine& engine, const char* keys) {
  Bound bound(engine);
  FieldEntry* saved[kMaxSortKeys];
  memcpy(saved, sort_keys, sizeof saved);
  for (FieldEntry*& key : sort_keys) key = nullptr;
  if (set_sort_keys(keys) != 0) {
    memcpy(sort_keys, saved, sizeof saved);
    return -1;
  }
  return 0;
}

void engine_set_max_records(Engine& engine, int32_t n) {
  Bound bound(engine);
  settings.max_records = n > 0 ? n : 1;
}

void engine_set_edit_flags(Engine& engine, int32_t flags) {
  Bound bound(engine);
  settings.edit_flags = flags;
}

void engine_set_zone_only(Engine& engine, bool on) {
  Bound bound(engine);
  settings.scan_scope = on ? kScopeZone : kScopeCatalogue;
}

void engine_set_number_stop(Engine& engine, bool on) {
  Bound bound(engine);
  // The filter's verdict on a number above the range; a negative one stops
  // the walk.
  settings.overrun_verdict = on ? -1 : 0;
}

void set_bound_epoch(bool on, int32_t epoch_milliyear) {
  settings.at_epoch = on;
  settings.epoch = on ? epoch_milliyear : 0;
}

int engine_set_epoch(Engine& engine, bool on, double julian_year) {
  int32_t epoch = 0;
  if (on && epoch_from_year(julian_year, &epoch) != 0) return -1;
  Bound bound(engine);
  set_bound_epoch(on, epoch);
  return 0;
}

void engine_set_verbose(Engine& engine, bool on) {
  Bound bound(engine);
  if (on) {
    settings.run_flags |= kRunVerbose;
  } else {
    settings.run_flags &= static_cast<uint8_t>(~kRunVerbose);
  }
}

const RunSettings& engine_settings(const Engine& engine) {
  Bound bound(const_cast<Engine&>(engine));
  return settings;
}

void engine_copy_settings(Engine& to, const Engine& from) {
  if (&to == &from) return;
  const FieldEntry* from_table = nullptr;
  {
    Bound bound(const_cast<Engine&>(from));
    from_table = field_table;
  }
  to.run_state = from.run_state;
  Bound bound(to);
  // The sort keys and active rows point into the table they belong to.
  auto rebase = [&](FieldEntry* p) { return p == nullptr ? nullptr : field_table + (p - from_table); };
  for (FieldEntry*& key : sort_keys) key = rebase(key);
  for (FieldEntry*& row : active_rows) row = rebase(row);
  bound_run->fault = Status::kOk;
}

bool engine_sorts(const Engine& engine) {
  Bound bound(const_cast<Engine&>(engine));
  return sort_keys[0] != nullptr;
}

bool engine_row_active(const Engine& engine, char letter) {
  Bound bound(const_cast<Engine&>(engine));
  const FieldEntry* row = find_field(letter);
  return row != nullptr && row->active != 0;
}

Status run_target(Engine& engine, const Target& target, const Sink& sink, TargetSummary* summary) {
  const EngineBinding previous = bind_engine(engine);
  const MessageRoute outer_route =
      set_message_route({sink.message != nullptr ? sink.message : drop_message, sink.user});
  const Status status = run_bound_target(target, sink, summary);
  set_message_route(outer_route);
  unbind_engine(previous);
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

Target whole_sky_target() { return Target{}; }

}  // namespace vorn
