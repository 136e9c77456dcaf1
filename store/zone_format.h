// The layout of a zone file, drawn byte by byte in docs/zone-format.md.
//
// A zone file holds the stars of one half-degree band of south polar distance
// (zone n: SPD from (n-1)*1800000 up to n*1800000 mas). Every multi-byte
// integer outside the packed records is big-endian.
//
//   ZoneHeader, 400 bytes
//     0..6    "#VORN1-"
//     7..8    record length as two decimal digits, "17" or "18"
//     9..38   "#12-1234(80chunks)#1998#750: Z"
//     39..79  zone number in decimal, free text, a carriage return
//     80..399 chunk index: 80 signed 32-bit absolute file positions; chunk k
//             (0..77) runs from entry k up to entry k+1, an empty chunk has
//             equal entries, entries 78 and 79 are the end of the data
//   Chunk k, at entry k
//     0..3    chunk_length    bytes from the chunk start to its last record's end
//     4..7    first_number    star number of the first record
//     8..9    records_offset  chunk byte where the records start (signed 16)
//     10      chunk_number    k; the chunk's RA base is k * 2^24 mas
//     11      pm32_count      entries of pm_table32
//     12      pm16_count      entries of pm_table16
//     13      mag_count       entries of mag_table
//     14..29  nobs_table      16 signed bytes: Nobs - 2 for Nobs codes 16..31
//     30..31  reserved
//     32..    pm_table32 (signed 32, motion + 2048), pm_table16 (signed 16,
//             motion + 2048), mag_table (signed 16, magnitude - 750), then
//             optional filler, then the records from records_offset on
//   Packed 17-byte record, bits from the most significant bit of byte 0
//     0..23 ra_offset    24..44 spd_offset   45..55 epoch_code  56..63 sig_ra
//     64..71 sig_dec     72..81 mag_code     82..86 nobs_code   87..91 ncat_code
//     92..104 pm_ra_code 105..113 sig_pm_ra  114..126 pm_dec_code
//     127..135 sig_pm_dec
//   The 18-byte record carries the full RA in its first 32 bits and the same
//   fields one byte further on; an 18-byte zone holds its stars in chunk 0.
//
// Code rules: mag_code < 950 is the magnitude less 750, else mag_table[code -
// 950]; nobs_code < 16 is Nobs - 2, else nobs_table[code - 16]; a motion code
// with bit 4096 clear is the motion + 2048, with it set its low 11 bits index
// pm_table32 (bit 2048 set) or pm_table16 (bit 2048 clear).
#pragma once

#include <cstdint>

namespace vorn {

constexpr int kHeaderBytes = 400;
constexpr int kHeaderTextBytes = 80;   // bytes 0..79 hold the header text
constexpr int kIndexEntries = 80;      // chunk index entries, bytes 80..399
constexpr int kIndexAt = 80;
constexpr int kChunkSlots = 78;        // slots 0..77 cover the full circle
constexpr int kLastLookupSlot = 78;    // the number lookup may ask for slot 78, always empty

// The magic: bytes 0..7 and 9..38 are compared; byte 8 is the second digit
// of the record length, which the comparison lets through.
constexpr char kMagic17[] = "#VORN1-17#12-1234(80chunks)#1998#750: Z";
constexpr int kMagicBytes = 39;
constexpr int kRecordLengthAt = 7;
constexpr int kZoneTextAt = 38;        // the "Z" that the zone number follows

constexpr int kRecordLength17 = 17;    // RA as a 24-bit offset in the chunk
constexpr int kRecordLength18 = 18;    // full 32-bit RA

constexpr int kChunkHeaderBytes = 32;
constexpr int kChunkLengthAt = 0;
constexpr int kFirstNumberAt = 4;
constexpr int kRecordsOffsetAt = 8;
constexpr int kChunkNumberAt = 10;
constexpr int kPm32CountAt = 11;
constexpr int kPm16CountAt = 12;
constexpr int kMagCountAt = 13;
constexpr int kNobsTableAt = 14;
constexpr int kNobsTableEntries = 16;
constexpr int kPm32EntryBytes = 4;
constexpr int kPm16EntryBytes = 2;
constexpr int kMagEntryBytes = 2;

// The "1998" and "750" of the magic: the epoch base (1998.000 yr in 0.001 yr)
// and the magnitude base (7.50 mag in 0.01 mag) added by record decoding.
constexpr int32_t kEpochBase = 1998000;
constexpr int32_t kMagBase = 750;
constexpr int kMagEscapeFirst = 950;      // mag codes 950..1023 index mag_table
constexpr int kMagEscapeEntries = 1024 - kMagEscapeFirst;
constexpr int kNobsEscapeFirst = 16;      // Nobs codes 16..31 index nobs_table
constexpr int32_t kNobsBase = 2;          // Nobs = code + 2 (or table entry + 2)
constexpr int32_t kNcatBase = 2;          // Ncat = code + 2
constexpr int32_t kPmBias = 2048;         // motions are stored plus 2048
constexpr int kPmEscapeBit = 4096;        // set: the low 11 bits index a table
constexpr int kPmTable32Bit = 2048;       // with the escape bit: pm_table32, else pm_table16
constexpr int kPmIndexMask = 2047;
constexpr int kMaxTableCount = 255;

constexpr int32_t kRaOffsetLimit = 1 << 24;  // a 17-byte record's RA offset is below this
constexpr int32_t kSpdOffsetLimit = 1 << 21;
constexpr int32_t kLastRa = 1295999999;      // the largest RA, 360 degrees less 1 mas

// Big-endian reads on loaded bytes; the caller has checked that they lie
// inside the chunk.
inline uint32_t load_be16u(const uint8_t* p) { return static_cast<uint32_t>(p[0] << 8 | p[1]); }
inline int16_t load_be16s(const uint8_t* p) { return static_cast<int16_t>(load_be16u(p)); }
inline uint32_t load_be24u(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
}
inline uint32_t load_be32u(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | p[3];
}
inline int32_t load_be32s(const uint8_t* p) { return static_cast<int32_t>(load_be32u(p)); }
// Compilers turn this into one load (and a byte swap on little-endian hosts).
inline uint64_t load_be64u(const uint8_t* p) {
  return static_cast<uint64_t>(load_be32u(p)) << 32 | load_be32u(p + 4);
}

}  // namespace vorn
