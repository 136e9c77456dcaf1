// Laying out and encoding a zone file from its stars.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/record.h"
#include "store/zone_format.h"

namespace vorn {

// The side tables of one chunk: the distinct escaped values of its stars,
// ascending, and the Nobs ladder.
struct SideTables {
  std::vector<int32_t> pm32;   // motions, 0.1 mas/yr
  std::vector<int32_t> pm16;
  std::vector<int32_t> mag;    // magnitudes, 0.01 mag
  int32_t bytes() const;       // their size in the chunk
};

struct ChunkPlan {
  int slot;                    // 0..77
  size_t first;                // index of the chunk's first star in the zone
  size_t count;
  SideTables tables;
  int32_t filler_before;       // bytes between the tables and the records
  int32_t filler_after;        // bytes after the records, inside the extent
  bool overhang;               // chunk_length one byte past the last record
  int32_t extent;
};

struct ZoneLayout {
  int record_length;
  std::vector<ChunkPlan> chunks;         // the non-empty chunks, in slot order
  int32_t index[kIndexEntries];          // the chunk index
};

// Stars must be sorted by RA. A 17-byte zone has one chunk per slot that
// holds stars; filler keeps the header and table bytes in front of chunk k
// near the 34 bytes per chunk that the star-number lookup allows. An 18-byte
// zone has one chunk in slot 0.
ZoneLayout layout_zone(const std::vector<StarRecord>& stars, int record_length);

// Sets every chunk's extent and the chunk index from the chunks' counts,
// tables and filler; layout_zone calls it, and tests that change the filler
// of a layout call it again.
void place_chunks(ZoneLayout& layout);

// True when the star-number lookup's guess and its one-step correction lead
// every star of a 17-byte layout to its own chunk.
bool lookup_finds_every_star(const ZoneLayout& layout);

// The zone file's bytes.
std::vector<uint8_t> encode_zone(int zone, const std::vector<StarRecord>& stars, const ZoneLayout& layout);

}  // namespace vorn
