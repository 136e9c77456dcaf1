// The catalogue store: one open zone file, one loaded chunk, positioning by
// star number and by right ascension, and the record-by-record walk.
//
// Every operation returns 0 for success and -1 for failure (or the value its
// comment names) and prints its own message at the point of failure; callers
// look only at the result.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/record.h"
#include "core/run_state.h"
#include "store/zone_format.h"

namespace vorn {

constexpr int kZoneCount = 169;
constexpr int32_t kCatalogueStars = 27425433;
constexpr int32_t kZoneHeight = 1800000;     // mas of SPD per zone (half a degree)
constexpr int32_t kChunkWidth = 1 << 24;     // mas of RA per chunk
constexpr int32_t kRaLimit = 1296000000;     // 360 degrees in mas
constexpr int32_t kSpdLimit = 648000000;     // 180 degrees in mas

// Entry z is the first star number of zone z+1; entry 169 is one past the last star.
extern const int32_t zone_start[kZoneCount + 1];

// The open zone's header: the header text cut at its first carriage return
// (or zero byte), and the chunk index in host order.
struct ZoneHeader {
  char text[kHeaderTextBytes + 1];
  int32_t chunk_offsets[kIndexEntries];
};

// The side tables of the loaded chunk. The three tables stay big-endian in
// the chunk's bytes and are read on access; read_chunk has checked that they
// lie inside the chunk, and an escape index is checked against its count
// before its entry is read.
struct ChunkTables {
  int16_t pm32_count;
  int16_t pm16_count;
  int16_t mag_count;
  int8_t nobs_table[kNobsTableEntries];
  const uint8_t* pm_table32;   // chunk byte 32
  const uint8_t* pm_table16;   // after pm_table32
  const uint8_t* mag_table;    // after pm_table16
};

// What a walk learnt about one chunk slot of a cached zone from the header
// of its chunk: enough to pass the chunk again without reading it.
struct SlotSummary {
  enum State : uint8_t { kUnknown, kCounted };
  State state = kUnknown;   // kCounted: the header passed the checks of a load
  int32_t slot = 0;         // the chunk that serves the slot (0 in an 18-byte zone)
  int32_t first_number = 0;
  int32_t count = 0;        // whole records
};

struct CachedZone {
  int fd = -1;                 // -1: zone not held
  int64_t file_size = 0;       // at open
  ZoneHeader header;
  uint8_t record_length = 0;
  SlotSummary slots[kChunkSlots];
  // The whole zone, once every non-empty slot has a summary: its
  // records, the lowest first number of its chunks that hold any, and the
  // chunk a walk through the zone ends on.
  bool summarized = false;
  int32_t total = 0;
  int32_t lowest_number = 0;
  int32_t last_chunk = -1;
};

// The star numbers a chunk's header claims, or the zone's bounds where no
// chunk stands (numbering.cpp).
struct NumberSpan {
  bool known;     // false when the header cannot be read or does not fit its extent
  bool chunk;     // false: no chunk on that side, the zone's bound stands in
  int64_t first;
  int64_t last;
};

// What the numbering checks of the open zone have seen: the chunk checked
// last (the walk checks each chunk against the one it has just read, whose
// numbers need no file access), and which slots were checked, so that a
// chunk loaded again, or an empty slot that every slice of a search meets,
// is checked and reported once while the zone stays open.
struct NumberingChecks {
  struct CheckedChunk {
    int slot;
    NumberSpan span;
  };
  enum SlotCheck : uint8_t { kUnchecked = 0, kChecked };
  CheckedChunk last_checked = {-1, {false, false, 0, 0}};
  SlotCheck slot_checks[kIndexEntries] = {};
};

// The store of one engine: the open zone, the loaded chunk, the zone cache
// and the numbering checks. A new one is value-initialised.
struct StoreState {
  // The run state of the engine the store serves: the scan scope and the
  // trace switch are read from its settings, and a fault that ends the
  // target is recorded there. Linked when the engine (or a test's fixture)
  // makes the store.
  RunState* run;
  char* root;                // catalogue root (a copy); null until store_init
  char* path;                // path of the zone file last opened
  size_t path_capacity;      // the root's length + 20, at least 128
  int fd = -1;               // the open zone file, -1 when none
  int64_t file_size;         // its size, against which chunk extents are checked
  int16_t zone;              // the open zone, from its header; -1 when none
  int16_t chunk;             // slot of the loaded chunk; -1 when none
  size_t buffer_capacity;    // bytes allocated for the chunk buffer
  uint8_t* buffer;           // the loaded chunk, as stored, at its own offsets
  ZoneHeader header;
  // The chunk state, cleared by store_init and store_close.
  int32_t records_length;    // bytes of whole records in the loaded chunk
  int32_t cursor;            // byte offset of the next record within the records
  // A chunk is read in parts: its header and side tables when it is loaded,
  // its records as they are needed. The buffer holds the records
  // [held_from, held_to) (byte offsets like the cursor); store_hold_records
  // reads any others.
  int64_t chunk_start;       // file position of the loaded chunk
  int32_t chunk_extent;      // its bytes, from the chunk index
  int32_t held_from;
  int32_t held_to;
  int32_t fetch_step;        // bytes of the next forward read of a walk
  int32_t next_fetch;        // when above 0, bytes the next read of a walk takes past the record it needs, once
  int32_t read_ahead_ra;     // see store_read_ahead_to; -1 when none
  uint8_t record_length;     // 17 or 18, from the zone's header
  int32_t first_number;      // star number of the loaded chunk's first record
  int32_t ra_base;           // chunk_number * 2^24 mas
  int32_t spd_base;          // (zone - 1) * 1800000 mas
  int32_t last_number;       // star number of the loaded chunk's last record
  int32_t ra_upper;          // the largest RA the loaded chunk can hold
  ChunkTables tables;
  const uint8_t* records;    // the chunk's first record (records_offset)
  int32_t swap_type;         // 0 big-endian, 1 16-bit halves swapped, 2 little-endian
  // The catalogue root an engine was created for; null: VORNroot (or the
  // default) is read when the store starts.
  const char* configured_root;
  CachedZone cached[kZoneCount + 1];  // zone_cache.h; by zone number, entry 0 unused
  int32_t faults_met;                 // catalogue faults reported; see catalogue_fault_count
  NumberingChecks numbering;
  // Per zone (index 1..169), the largest motion component its chunks can
  // hold (zone_motion_bound), in 0.1 mas/yr; 0 until read.
  int32_t zone_pm_bound[kZoneCount + 1];
  // The same per chunk slot of each zone; 0 for an empty or unreadable slot.
  int32_t slot_pm_bound[kZoneCount + 1][kChunkSlots];
};


// Initialises the store once (swap type, root, path buffer); a no-op afterwards.
// An unrecognised host byte order ends the process with status 2.
int store_init(StoreState& store);
// Opens and validates the zone file at `path`, making it the open zone.
int vorn_fopen(StoreState& store, const char* path);
// Makes zone n the open zone; 0 at once when it already is.
int vorn_zopen(StoreState& store, int n);
// Loads chunk slot k (0..78) of the open zone and puts the cursor on its first
// record; nothing is read when slot k is the loaded chunk.
int read_chunk(StoreState& store, int k);
// Closes the open zone and clears the zone and chunk state.
void store_close(StoreState& store);
// Puts the walk back to the start of the open zone: no chunk stays loaded,
// so the next record comes from its first non-empty chunk.
void store_rewind_zone(StoreState& store);
// Puts the store back to its state at program start: the catalogue closed,
// the root forgotten (the next operation reads VORNroot again), the path and
// chunk buffers released. The query tool never calls it; the tests and the
// catalogue check (which points the store at the folder it checks) do.
void store_reset(StoreState& store);

// Makes the loaded chunk's records [from, to) (byte offsets like the cursor,
// cut at records_length) readable at store.records. Returns 0, or -1 after a
// "****Got" message when the file no longer holds them; no chunk is loaded then.
int store_hold_records(StoreState& store, int32_t from, int32_t to);
inline bool records_held(const StoreState& store, int32_t from, int32_t to) {
  return from >= store.held_from && to <= store.held_to;
}

// Decodes the record at the cursor into rec; requires a loaded chunk and the
// cursor on a whole record. Does not move the cursor. A field whose escape
// code indexes no table entry decodes as 0 (next_record refuses the record).
void decode_record(StoreState& store, StarRecord* rec);
// The code rules, with the loaded chunk's tables. decode_mag gives the
// magnitude less 750, decode_pm the motion with its 2048 taken off,
// decode_nobs the Nobs with its 2 added. An escape index at or beyond its
// table's count reads nothing and gives 0.
int32_t decode_mag(int code, const ChunkTables& tables);
int32_t decode_pm(int code, const ChunkTables& tables);
int32_t decode_nobs(int code, const ChunkTables& tables);
// The next record of the scan scope into rec: 1, 0 at the end of the scope,
// -1 when a zone or chunk could not be loaded or the record's escape code
// indexes no table entry (reported; the cursor stays on that record).
int next_record(StoreState& store, StarRecord* rec);
// Sets the scan scope (a run setting) and returns the previous one.
int set_scan_scope(StoreState& store, int scope);
// The walk of one RA slice of the loaded chunk, as next_record walks it under
// the scan scope one chunk, with the records outside the SPD band
// [spd_lo, spd_hi] passed undecoded: decodes into rec the next record whose
// RA is at most ra_hi and whose SPD lies in the band and returns 1; returns
// 0 at the chunk's end or after the first record above ra_hi, and -1 where
// next_record returns -1. *read counts the records read, the returned one
// and the one above ra_hi included.
int next_record_in_band(StoreState& store, StarRecord* rec, int32_t ra_hi, int32_t spd_lo, int32_t spd_hi,
                        int32_t* read);
// For a walk that has just read a record numbered above `max`: moves on past
// the records of the scan scope whose numbers all lie above max, exactly as
// next_record would move (the same zones opened, chunks loaded, trace lines
// and messages) but without decoding them, and returns how many it passed.
// It stops at the end of the scope, before a chunk whose numbers start at or
// below max, or before a record next_record refuses; *failed is set when a
// zone or chunk could not be loaded (next_record would have returned -1).
int32_t skip_records_above(StoreState& store, int32_t max, bool* failed);

// Over n >= 1 non-decreasing values: -1 below values[0], n at or above values[n-1],
// else the i with values[i] <= key < values[i+1].
int search_ints(const int32_t* values, int n, int32_t key);
// Byte offset of the first r-byte record of the run whose key is >= key, or
// `length` when there is none.
using KeyReader = uint32_t (*)(const uint8_t* p);
int32_t search_records(const uint8_t* run, int32_t length, int r, KeyReader reader, uint32_t key);
uint32_t read_be24(const uint8_t* p);
uint32_t read_be32(const uint8_t* p);

// Positions the store on star n; next_record then yields it first.
int seek_number(StoreState& store, int32_t n);
// The chunk slot where seek_number first looks for the star m places after
// the first star of a 17-byte zone with this chunk index: where its record
// would lie if the zone held nothing but records, moved on by one slot when
// that lies within the allowance for the chunks in front. The star is in
// that slot or, when its number lies past the slot's last one, in the next;
// the zone writer lays out every zone so that this holds. -1 when the guess
// falls outside the index.
int guess_number_slot(const int32_t* chunk_offsets, int64_t m);
// Inside the open zone: positions on the first record of ra's chunk whose RA
// is >= ra. Returns its star number, or -1.
int32_t seek_ra(StoreState& store, int32_t ra);
// Opens the zone holding spd and calls seek_ra there: the star number, 0 when
// spd lies outside the 169 zones, -1 on failure.
int32_t seek_zone_ra(StoreState& store, int32_t ra, int32_t spd);
// A hint for the next seek_ra: the walk that follows it reads the records up
// to this RA, so they are read together with the first one. It changes no
// result and holds for one positioning only.
void store_read_ahead_to(StoreState& store, int32_t ra);

// True once store_init has run.
bool store_ready(StoreState& store);

// The catalogue faults reported since program start (or the last
// store_reset): every "****" report of a zone file that is missing, cannot
// be read, or is damaged counts one. A run that met any has not listed
// every star it should have, whatever its summary lines say.
int32_t catalogue_fault_count(StoreState& store);
// True when the catalogue root holds at least one of the 169 zone files; a
// root that holds none is most likely not a catalogue at all.
bool root_holds_zone_file(StoreState& store);

}  // namespace vorn
