#include "python/src/run_settings.h"

namespace vorn::python {

int apply_settings(Engine& engine, const CallSettings& s, std::string* error) {
  engine_reset(engine);
  // The distance is computed for every centre target; x and y only when the
  // edit flags ask for them, and a table always shows both.
  engine_set_edit_flags(engine, kEditNumber | kEditEpoch | kEditXY);
  // A zone is that zone alone, and a star or a range ends after its last
  // number, as the command line answers "-z N" and "-i N".
  engine_set_zone_only(engine, s.kind == TargetKind::kZone);
  engine_set_number_stop(engine, s.kind == TargetKind::kNumber || s.kind == TargetKind::kRange);
  if (s.radius_hi > 0.0) engine_set_radius(engine, s.radius_lo, s.radius_hi);
  if (s.box_width > 0.0) engine_set_box(engine, s.box_width, s.box_height);
  for (const FieldLimit& l : s.limits) {
    if (engine_set_limits(engine, l.letter, l.min, l.max) != 0) {
      *error = std::string("no field has the letter '") + l.letter + "'";
      return -1;
    }
  }
  if (engine_set_sort(engine, s.sort.c_str()) != 0) {
    *error = "cannot sort on '" + s.sort + "'";
    return -1;
  }
  engine_set_max_records(engine, s.max_records);
  if (engine_set_epoch(engine, s.at_epoch, s.epoch_year) != 0) {
    *error = "epoch " + std::to_string(s.epoch_year) + " lies outside J0..J9999.999";
    return -1;
  }
  return 0;
}

}  // namespace vorn::python
