// The visitor that every walk offers its records to, and the comparison on
// the first sort key.
#include <cstdint>

#include "astrometry/star_epoch.h"
#include "core/run_state.h"
#include "core/settings.h"
#include "output/format.h"
#include "core/console.h"
#include "output/result_list.h"
#include "output/text_sink.h"
#include "search/filter.h"

namespace vorn {

namespace {

// The compared field of the sort key's letter, widened to 64 bits.
int64_t key_value(char letter, StarRecord* rec) {
  switch (letter) {
    case 'a': return rec->ra;
    case 'c': return rec->ncat;
    case 'd': return rec->spd;
    case 'e': return rec->epoch;
    case 'i': return rec->number;
    case 'm': return rec->mag;
    case 'o': return rec->nobs;
    case 'p':
      if (rec->pm_total < 0) rec->pm_total = compute_pm_total(rec->pm_ra, rec->pm_dec);
      return rec->pm_total;
    case 'r': return rec->dist;
    case 'x': return rec->x;
    case 'y': return rec->y;
    default: return 0;
  }
}

// accept_record with the delivery fixed at compile time: kTextWriter writes
// the line itself, as the text writer would, without the call through the
// sink's pointer.
template <bool kTextWriter>
int accept(OutputState& out, StarRecord* rec) {
  const RunSettings& settings = out.run->settings;
  const GeometryState& geometry = *out.geometry;
  TargetCounters& counters = out.counters;
  // At another epoch every test and column sees the star where it stands
  // then; a star whose motion cannot be computed is passed over, reported.
  if (settings.at_epoch && !may_reach_target(geometry, *rec)) return 0;
  if (settings.at_epoch && star_to_epoch(rec, settings.epoch) != 0) {
    err_printf("****Star %d cannot be moved to epoch J%d.%03d; passed over\n", rec->number,
               settings.epoch / 1000, settings.epoch % 1000);
    return 0;
  }
  const int verdict = filter_record_inline(*out.run, geometry, rec);
  if (verdict <= 0) return verdict;
  counters.matches++;
  if (out.run->sort_keys[0] != nullptr) return insert_result(out, *rec) < 0 ? -1 : 0;
  // Unsorted: the first match beyond max_records stops the walk unprinted.
  if (counters.kept >= settings.max_records) {
    counters.truncated++;
    return -1;
  }
  counters.kept++;
  if constexpr (kTextWriter) {
    return text_sink_record(out.sink->user, *rec) < 0 ? run_fault(*out.run, Status::kSinkStopped) : 0;
  } else {
    return deliver_record(out, *rec);
  }
}

}  // namespace

int64_t sort_key_of(const FieldEntry* key, StarRecord* rec) {
  return key == nullptr ? 0 : key_value(key->letter, rec);
}

int compare_records(const RunState& run, StarRecord* a, StarRecord* b) {
  const FieldEntry* key = run.sort_keys[0];
  const int64_t key_a = sort_key_of(key, a);
  return compare_sort_keys(key, key_a, sort_key_of(key, b));
}

int accept_record(OutputState& out, StarRecord* rec) { return accept<false>(out, rec); }

RecordVisitor accept_visitor(const OutputState& out) {
  const Sink* sink = out.sink;
  return sink != nullptr && sink->record == text_sink_record ? accept<true> : accept<false>;
}

int deliver_record(OutputState& out, const StarRecord& rec) {
  const Sink* sink = out.sink;
  if (sink == nullptr) {
    write_record_line(rec, out.run->settings.edit_flags);
    return 0;
  }
  if (sink->record != nullptr && sink->record(sink->user, rec) < 0) return run_fault(*out.run, Status::kSinkStopped);
  return 0;
}

}  // namespace vorn
