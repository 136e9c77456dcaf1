// The engine's front door: one context per catalogue, the run settings set
// as values, one target at a time, the answer handed to the caller's sink.
//
// A front end (the command line, a Python module, a network service, a
// multi-core driver) creates one Engine per catalogue and per thread that
// queries it. An Engine is used by one thread at a time; several Engines may
// run at once in different threads, and one thread may interleave several.
// The engine never ends the process and never writes to its streams: every
// record, event and message goes to the Sink, every failure comes back as a
// Status. Only the signal flag (core/console.h) is shared by the process.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/record.h"
#include "core/settings.h"
#include "core/sink.h"
#include "core/status.h"

namespace vorn {

// All mutable query state of one catalogue: the run settings, the field
// table with its sort keys and active rows, the geometry of the current
// target, the counters, the sorted result list and its random source, and
// the store with its open zones, zone cache and numbering checks. Opaque:
// front ends hold it by pointer and change it only through the functions
// below.
struct Engine;

// One target. Build it with the helpers below rather than by hand.
struct Target {
  TargetKind kind = TargetKind::kWholeSky;
  double ra_deg = 0.0;   // kCenter: right ascension, degrees
  double dec_deg = 0.0;  // kCenter: declination, degrees
  int32_t first = 0;     // kNumber: the number; kRange: the first number
  int32_t last = 0;      // kRange: the last number
  int32_t zone = 0;      // kZone: 1..169
  // The target's text as target_begin reports it (the command line passes the
  // line it read, so its listing repeats the user's text); null: formed from
  // the values above.
  const char* text = nullptr;
};
Target center_target(double ra_deg, double dec_deg, const char* text = nullptr);
Target number_target(int32_t number, const char* text = nullptr);
Target range_target(int32_t first, int32_t last, const char* text = nullptr);
Target zone_target(int32_t zone, const char* text = nullptr);
Target whole_sky_target();

// --- life -------------------------------------------------------------------

// A new context for the catalogue under `root` (the folder holding
// z001.bin..z169.bin), its settings at their defaults. Nothing is opened
// until the first target. Null when memory is refused.
Engine* engine_create(const char* root);
// Closes the context's files and frees it; null is allowed.
void engine_destroy(Engine* engine);
// Puts the context back to its state just after engine_create (settings,
// field table, result list, store closed, caches dropped); the root stays.
// Tests and fuzzers use it between cases.
void engine_reset(Engine& engine);

// --- run settings -------------------------------------------------------------
// Each setter changes what the next targets do; none reads or opens anything.
// Angles are in degrees; field limits are in the listing's units, as the
// -l options take them (m in mag, e in years, d as declination, ...).

// A cone radius (like -rd lo,hi: records closer than lo are rejected by the
// r row limits; hi is the search radius). Clears no box.
void engine_set_radius(Engine& engine, double lo_deg, double hi_deg);
// A box of width x height degrees (like -bd w,h).
void engine_set_box(Engine& engine, double width_deg, double height_deg);
// Limits [min, max] on the field of row `letter` (r i x y a d m e o c p),
// making the row active. -1 when no row has that letter.
int engine_set_limits(Engine& engine, char letter, double min, double max);
// The sort keys, as the -s option spells them ("m", "-p", "rm", "" for none).
// -1 at a character that names no row (the keys are then unchanged).
int engine_set_sort(Engine& engine, const char* keys);
// At most n records per target (the default is 100).
void engine_set_max_records(Engine& engine, int32_t n);
// The edit-flag bits (kEdit* in core/settings.h); the engine uses kEditXY
// to know that x and y are wanted, the text writer the rest.
void engine_set_edit_flags(Engine& engine, int32_t flags);
// Trace lines on (messages through the sink) or off.
void engine_set_verbose(Engine& engine, bool on);
// A zone target reads its own zone only, as the one target of "-z N" does.
// Off (the default), it lists on into the following zones up to the record
// limit, as zone targets read from the input do.
void engine_set_zone_only(Engine& engine, bool on);
// A number target stops at the first star above its range, as the one
// target of "-i N" does. Off (the default), it counts the stars after its
// range as tested, as number targets read from the input do. For number
// targets only: the stop would cut short a walk whose numbers do not rise.
void engine_set_number_stop(Engine& engine, bool on);
// Every star answered at Julian year `julian_year` (like --epoch: positions
// and their errors moved, the search widened by the stars' motions) when
// `on`; off (the default), at each star's mean epoch. The year is rounded to
// 0.001 as --epoch reads it. -1 when `on` and the year lies outside
// J0.000..J9999.999 (the setting is then unchanged).
int engine_set_epoch(Engine& engine, bool on, double julian_year);
// The settings as they stand (core/settings.h), for reading only.
const RunSettings& engine_settings(const Engine& engine);
// Gives `to` every setting of `from`: the run settings, the field limits
// and the sort keys (the roots and the stores stay as they are). A second
// context then answers every target as `from` would; a multi-core front end
// sets up its workers so.
void engine_copy_settings(Engine& to, const Engine& from);
// True when the answers are sorted (sort keys set).
bool engine_sorts(const Engine& engine);
// True when the row `letter` (as engine_set_limits names it) limits the
// answers; false for a letter that names no row.
bool engine_row_active(const Engine& engine, char letter);

// --- targets --------------------------------------------------------------------

// Runs one target and hands its answer to `sink`. `summary`, when not null,
// receives the figures that target_end was given.
Status run_target(Engine& engine, const Target& target, const Sink& sink, TargetSummary* summary = nullptr);

}  // namespace vorn
