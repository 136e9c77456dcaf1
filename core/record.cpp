#include "core/record.h"

#include <cmath>
#include <numbers>

#include "core/convert.h"
#include "core/run_state.h"

namespace vorn {

namespace {

// The rows in table order, with the factor from a typed value to the field's unit.
constexpr struct {
  char letter;
  double scale;
} kRowDefs[kFieldRows] = {
    {'r', kMasPerDegree}, {'i', 1.0},    {'x', kMasPerRadian}, {'y', kMasPerRadian},
    {'a', kMasPerDegree}, {'d', kMasPerDegree}, {'m', 100.0}, {'e', 1000.0},
    {'o', 1.0},           {'c', 1.0},    {'p', 10.0},
};

// The open lower limit of "-l ,b": no number can lie below it.
constexpr double kOpenLowerLimit = -2147483647.0;

}  // namespace

void reset_field_table(RunState& run) {
  FieldEntry* const field_table = run.field_table;
  for (int i = 0; i < kFieldRows; ++i) field_table[i] = {kRowDefs[i].letter, 0, 0, kRowDefs[i].scale, 0, 0};
  field_table[kFieldRows] = {'\0', 0, 0, 0.0, 0, 0};
  for (FieldEntry*& k : run.sort_keys) k = nullptr;
  for (FieldEntry*& a : run.active_rows) a = nullptr;
}

void reset_run_state(RunState& state) {
  state.settings = RunSettings{};
  reset_field_table(state);
  state.fault = Status::kOk;
}

int run_fault(RunState& run, Status fault) {
  if (run.fault == Status::kOk) run.fault = fault;
  return -1;
}

FieldEntry* find_field(RunState& run, char letter) {
  for (FieldEntry* row = run.field_table; row->letter != '\0'; ++row) {
    if (row->letter == letter) return row;
  }
  return nullptr;
}

int set_field_limits(RunState& run, char letter, double a, double b, int present) {
  if (present == 1) b = a;
  if (present == 2) a = kOpenLowerLimit;
  FieldEntry* row = find_field(run, letter);
  if (row == nullptr) return -1;
  row->active = 1;
  row->min = trunc_to_int32(a * row->scale);
  row->max = trunc_to_int32(b * row->scale);
  if (row == &run.field_table[kRowD]) {
    // Typed as a declination, compared with the south polar distance. The
    // sum wraps like the 32-bit arithmetic it stands for, so an open lower
    // limit stays far below every SPD.
    row->min = static_cast<int32_t>(static_cast<uint32_t>(row->min) + kSpdOfEquator);
    row->max = static_cast<int32_t>(static_cast<uint32_t>(row->max) + kSpdOfEquator);
  }
  // An RA minimum above the maximum selects a range through RA 0, so only the
  // other rows are put in order.
  if (row->min > row->max && row != &run.field_table[kRowA]) {
    int32_t t = row->min;
    row->min = row->max;
    row->max = t;
  }
  return 0;
}

int set_sort_keys(RunState& run, const char* text) {
  int slot = 0;
  while (*text != '\0' && slot < kMaxSortKeys) {
    int16_t dir = 1;
    if (*text == '-') {
      dir = -1;
      ++text;
    } else if (*text == '+') {
      ++text;
    }
    FieldEntry* row = *text == '\0' ? nullptr : find_field(run, *text);
    if (row == nullptr) return -1;
    row->sort_dir = dir;
    run.sort_keys[slot++] = row;
    ++text;
  }
  return 0;
}

void set_radius_rows(RunState& run, double lo_deg, double hi_deg) {
  run.settings.search_radius = hi_deg;
  FieldEntry& row = run.field_table[kRowR];
  row.min = trunc_to_int32(lo_deg * row.scale);
  row.max = trunc_to_int32(hi_deg * row.scale);
}

namespace {

// The x or y row accepts projections within the box side's half-size.
void set_box_row(FieldEntry& row, double half_size_deg) {
  double half_side = std::tan(half_size_deg * std::numbers::pi / 180.0) * row.scale;
  row.max = trunc_to_int32(half_side);
  // Negating before the truncation keeps the limits symmetric without
  // negating the out-of-range mark -2147483648, which has no positive twin.
  row.min = trunc_to_int32(-half_side);
  row.active = 1;
}

}  // namespace

void set_box_rows(RunState& run, double half_x_deg, double half_y_deg) {
  run.settings.box_x = half_x_deg;
  run.settings.box_y = half_y_deg;
  set_box_row(run.field_table[kRowX], half_x_deg);
  set_box_row(run.field_table[kRowY], half_y_deg);
}

void build_active_rows(RunState& run) {
  int n = 0;
  for (FieldEntry* row = run.field_table; row->letter != '\0'; ++row) {
    if (row->active) run.active_rows[n++] = row;
  }
  run.active_rows[n] = nullptr;
}

int32_t compute_pm_total(int32_t pm_ra, int32_t pm_dec) {
  double ra = pm_ra, dec = pm_dec;
  return trunc_to_int32(std::sqrt(ra * ra + dec * dec) + 0.5);
}

}  // namespace vorn
