// The checks a chunk's bytes must pass before anything reads from them.
#pragma once

#include <cstdint>

#include "store/store.h"

namespace vorn {

// What the chunk header says, once it has been checked against the chunk.
struct ChunkLayout {
  int32_t chunk_length;
  int32_t first_number;
  int32_t records_offset;
  int32_t chunk_number;
  int32_t record_count;
  int16_t pm32_count;
  int16_t pm16_count;
  int16_t mag_count;
};

// Reads the header of the chunk held in bytes[0..extent) and checks that its
// header, side tables and records lie inside those bytes and that its star
// numbers and RA base stay in range. Returns 0, or -1 after a "****" message
// naming the slot and the file.
int check_chunk(StoreState& store, const uint8_t* bytes, int64_t extent, int record_length, int slot,
                ChunkLayout* out);

// "****Bad chunk <slot> of file <path>: <reason>\n" on standard error.
void bad_chunk(StoreState& store, int slot, const char* format, ...) __attribute__((format(printf, 3, 4)));

}  // namespace vorn
