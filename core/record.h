// The star record shared by every subsystem, and the field table that ties
// the one-letter field names of the command line to record fields.
#pragma once

#include <cstdint>

namespace vorn {

// One decoded star, integer fields in fixed units: angles in milliarcseconds
// (mas), magnitude in 0.01 mag, epoch in 0.001 Julian year, proper motions and
// their errors in 0.1 mas/yr. A plain value: copied whole, owns nothing.
struct StarRecord {
  int16_t zone;        // zone 1..169 of the file the record came from
  uint8_t nobs;        // observations used for the position ("No")
  uint8_t ncat;        // catalogue positions used for the motion ("Nc")
  int32_t number;      // catalogue star number 1..27425433
  int32_t ra;          // right ascension, mas, 0..1295999999
  int32_t spd;         // south polar distance (Dec + 90 deg), mas
  int16_t sig_ra;      // mean error of RA*cos(Dec), mas
  int16_t sig_dec;     // mean error of Dec, mas
  int32_t epoch;       // mean epoch, 0.001 yr
  int16_t mag;         // magnitude, 0.01 mag
  int32_t pm_ra;       // proper motion in RA*cos(Dec), 0.1 mas/yr
  int32_t pm_dec;      // proper motion in Dec, 0.1 mas/yr
  int32_t pm_total;    // total proper motion, 0.1 mas/yr; -1 until computed
  int16_t sig_pm_ra;   // mean error of pm_ra, 0.1 mas/yr
  int16_t sig_pm_dec;  // mean error of pm_dec, 0.1 mas/yr
  int32_t dist;        // distance from the target centre, mas; -1 if none
  int32_t x;           // projection towards East, mas; kNotProjected until computed
  int32_t y;           // projection towards North, mas; kNotProjected until computed
};

constexpr int32_t kNotProjected = -999999999;

// One row of the field table.
struct FieldEntry {
  char letter;        // row name; NUL ends the table
  uint8_t active;     // 1 when the filter tests this row's limits
  int16_t sort_dir;   // +1 ascending, -1 descending, 0 never chosen by -s
  double scale;       // factor from an option value's unit to the field's unit
  int32_t min;        // inclusive lower limit, in the field's unit
  int32_t max;        // inclusive upper limit, in the field's unit
};

// Row indices, in table order; that order is the order in which the filter
// tests the active rows.
enum FieldRow { kRowR, kRowI, kRowX, kRowY, kRowA, kRowD, kRowM, kRowE, kRowO, kRowC, kRowP, kFieldRows };

constexpr double kMasPerDegree = 3600000.0;
constexpr double kMasPerRadian = 206264806.24709636;
constexpr int32_t kSpdOfEquator = 324000000;  // 90 degrees in mas
constexpr int kMaxSortKeys = 16;

// The functions below work on the field table of one engine's run state
// (core/run_state.h).
struct RunState;

// Puts the field table, sort_keys and active_rows back to their start state.
void reset_field_table(RunState& run);

// The first row whose letter equals `letter`, or nullptr.
FieldEntry* find_field(RunState& run, char letter);

// Stores the limits (a, b) read by parse_pair with presence bits `present`
// into the row of `letter`, making it active. Returns 0, or -1 when no row
// has that letter (the caller reports the error).
int set_field_limits(RunState& run, char letter, double a, double b, int present);

// Fills sort_keys from a -s text, starting again at slot 0. Returns 0, or -1
// at a character that names no row (the caller reports the error).
int set_sort_keys(RunState& run, const char* text);

// A cone of radius hi_deg: the search radius, and the limits [lo, hi] of the
// r row, which stays inactive (an active r row would reject every record of
// the queries that compute no distance).
void set_radius_rows(RunState& run, double lo_deg, double hi_deg);
// A box of half-sizes half_x_deg by half_y_deg: the box setting, and the x
// and y rows made active with the projections within the half-sizes.
void set_box_rows(RunState& run, double half_x_deg, double half_y_deg);

// Builds active_rows from the rows whose active flag is set.
void build_active_rows(RunState& run);

// Total proper motion rounded to the nearest unit, halves up.
int32_t compute_pm_total(int32_t pm_ra, int32_t pm_dec);

}  // namespace vorn
