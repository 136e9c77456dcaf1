// Checks of a loaded chunk against the bytes that were read for it. A chunk
// that passes can be decoded record by record without any further bounds
// test: every offset, count and escape index has been verified here once.
#include "store/chunk_check.h"

#include <cstdarg>
#include <cstdio>

#include "output/out.h"
#include "store/record_decode.h"

namespace {

constexpr int kLastChunkNumber = kChunkSlots - 1;

void bad_chunk(int slot, const char* format, ...) __attribute__((format(printf, 2, 3)));
void bad_chunk(int slot, const char* format, ...) {
  char why[256];
  va_list ap;
  va_start(ap, format);
  vsnprintf(why, sizeof why, format, ap);
  va_end(ap);
  err_printf("****Bad chunk %d of file %s: %s\n", slot, store.path, why);
}

// The first escape code of the records that indexes past its table, as a
// record number and a field name; -1 when every code is in range.
int32_t find_bad_escape(const uint8_t* records, int32_t count, int record_length, const ChunkLayout& c,
                        const char** field, uint32_t* code) {
  // An 18-byte record holds the fields of a 17-byte one a byte further on.
  const uint8_t* p = records + (record_length - kRecordLength17);
  for (int32_t i = 0; i < count; ++i, p += record_length) {
    uint32_t mag = packed::mag_code(p);
    if (mag >= kMagEscapeFirst && mag - kMagEscapeFirst >= static_cast<uint32_t>(c.mag_count)) {
      *field = "mag_code";
      *code = mag;
      return i;
    }
    const uint32_t pm[2] = {packed::pm_ra_code(p), packed::pm_dec_code(p)};
    for (int k = 0; k < 2; ++k) {
      if ((pm[k] & kPmEscapeBit) == 0) continue;
      uint32_t limit = (pm[k] & kPmTable32Bit) ? static_cast<uint32_t>(c.pm32_count)
                                               : static_cast<uint32_t>(c.pm16_count);
      if ((pm[k] & kPmIndexMask) >= limit) {
        *field = k == 0 ? "pm_ra_code" : "pm_dec_code";
        *code = pm[k];
        return i;
      }
    }
  }
  return -1;
}

}  // namespace

int check_chunk(const uint8_t* bytes, int64_t extent, int record_length, int slot, ChunkLayout* out) {
  if (extent < kChunkHeaderBytes) {
    bad_chunk(slot, "%lld bytes, too few for its %d-byte header", static_cast<long long>(extent),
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
    bad_chunk(slot, "chunk_length %d beyond the chunk's extent of %lld bytes", c.chunk_length,
              static_cast<long long>(extent));
    return -1;
  }
  if (c.records_offset < tables_end) {
    bad_chunk(slot, "records_offset %d inside the header and side tables, which end at byte %d", c.records_offset,
              tables_end);
    return -1;
  }
  if (c.records_offset > c.chunk_length) {
    bad_chunk(slot, "records_offset %d beyond chunk_length %d", c.records_offset, c.chunk_length);
    return -1;
  }
  // A chunk number beyond the last slot would put the RA base past 360
  // degrees and, from 128 on, past the 32-bit range.
  if (c.chunk_number > kLastChunkNumber) {
    bad_chunk(slot, "chunk_number %d beyond the last chunk, %d", c.chunk_number, kLastChunkNumber);
    return -1;
  }
  c.record_count = (c.chunk_length - c.records_offset) / record_length;
  int64_t last = static_cast<int64_t>(c.first_number) + c.record_count - 1;
  if (last > INT32_MAX || last < INT32_MIN) {
    bad_chunk(slot, "star numbers from %d run out of the 32-bit range", c.first_number);
    return -1;
  }
  const char* field = nullptr;
  uint32_t code = 0;
  int32_t bad = find_bad_escape(bytes + c.records_offset, c.record_count, record_length, c, &field, &code);
  if (bad >= 0) {
    bad_chunk(slot, "record %d has %s %u, beyond its table (%d pm_table32, %d pm_table16, %d mag_table entries)",
              bad, field, code, c.pm32_count, c.pm16_count, c.mag_count);
    return -1;
  }
  *out = c;
  return 0;
}
