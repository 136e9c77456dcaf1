// Checks of a loaded chunk against the bytes that were read for it. A chunk
// that passes has its header, side tables and records inside those bytes;
// the escape codes of its records are checked when a record is decoded.
#include "store/chunk_check.h"

#include <cstdarg>
#include <cstdio>

#include "core/console.h"
#include "store/store_internal.h"

namespace vorn {

namespace {

constexpr int kLastChunkNumber = kChunkSlots - 1;

}  // namespace

void bad_chunk(StoreState& store, int slot, const char* format, ...) {
  char why[256];
  va_list ap;
  va_start(ap, format);
  vsnprintf(why, sizeof why, format, ap);
  va_end(ap);
  err_printf("****Bad chunk %d of file %s: %s\n", slot, store.path, why);
  count_catalogue_fault(store);
}

int check_chunk(StoreState& store, const uint8_t* bytes, int64_t extent, int record_length, int slot,
                ChunkLayout* out) {
  if (extent < kChunkHeaderBytes) {
    bad_chunk(store, slot, "%lld bytes, too few for its %d-byte header", static_cast<long long>(extent),
              kChunkHeaderBytes);
    return -1;
  }
  ChunkLayout c{};
  c.chunk_length = load_be32s(bytes + kChunkLengthAt);
  c.first_number = load_be32s(bytes + kFirstNumberAt);
  c.records_offset = load_be16s(bytes + kRecordsOffsetAt);
  c.chunk_number = bytes[kChunkNumberAt];
  c.pm32_count = bytes[kPm32CountAt];
  c.pm16_count = bytes[kPm16CountAt];
  c.mag_count = bytes[kMagCountAt];
  int32_t tables_end = kChunkHeaderBytes + kPm32EntryBytes * c.pm32_count + kPm16EntryBytes * c.pm16_count +
                       kMagEntryBytes * c.mag_count;

  if (c.chunk_length > extent) {
    bad_chunk(store, slot, "chunk_length %d beyond the chunk's extent of %lld bytes", c.chunk_length,
              static_cast<long long>(extent));
    return -1;
  }
  if (c.records_offset < tables_end) {
    bad_chunk(store, slot, "records_offset %d inside the header and side tables, which end at byte %d", c.records_offset,
              tables_end);
    return -1;
  }
  if (c.records_offset > c.chunk_length) {
    bad_chunk(store, slot, "records_offset %d beyond chunk_length %d", c.records_offset, c.chunk_length);
    return -1;
  }
  // A chunk number beyond the last slot would put the RA base past 360
  // degrees and, from 128 on, past the 32-bit range.
  if (c.chunk_number > kLastChunkNumber) {
    bad_chunk(store, slot, "chunk_number %d beyond the last chunk, %d", c.chunk_number, kLastChunkNumber);
    return -1;
  }
  // The RA base comes from the chunk number: one that names another slot
  // would move every star of the chunk to that slot's right ascensions.
  if (c.chunk_number != slot) {
    bad_chunk(store, slot, "chunk_number %d, should be %d", c.chunk_number, slot);
    return -1;
  }
  c.record_count = (c.chunk_length - c.records_offset) / record_length;
  int64_t last = static_cast<int64_t>(c.first_number) + c.record_count - 1;
  if (last > INT32_MAX || last < INT32_MIN) {
    bad_chunk(store, slot, "star numbers from %d run out of the 32-bit range", c.first_number);
    return -1;
  }
  *out = c;
  return 0;
}

}  // namespace vorn
