// The text of the column header line and of the record lines. Lines carry no
// line end; whoever prints them adds one newline.
#pragma once

#include <cstdint>

#include "core/record.h"
#include "core/run_state.h"
#include "core/settings.h"

namespace vorn {

enum PositionStyle { kStyleDegrees = 0, kStyleSexa = 0x01, kStyleMas = 0x10 };

// Room that every record line fits in, whatever its values.
constexpr int kRecordLineMax = 256;

// Room that every column header line fits in, its terminating NUL included.
constexpr int kHeaderLineMax = 160;
// The header line for these flags, in the calling thread's own area (overwritten
// by the next call).
const char* edit_header(int flags);
// Writes the header line for these flags into line (room for kHeaderLineMax
// bytes, NUL-terminated) and returns its length. The one source of the header
// texts: vorn-table recognises a listing's layout by them.
int format_header(char* line, int flags);
// The record line of rec, in the formatter's own area (overwritten by the next call).
const char* edit_record(const StarRecord& rec, int flags);
// Writes the record line of rec into dst (room for kRecordLineMax bytes, no
// NUL written) and returns its length. The hot path of every query.
int format_record(char* dst, const StarRecord& rec, int flags);
// The record line of rec and a newline, written to standard output.
void write_record_line(const StarRecord& rec, int flags);
// The default visitor: the line with flags 3 and a newline on standard
// output, whatever out's settings; returns 1.
struct OutputState;
int print_record(OutputState& out, StarRecord* rec);

// Field editors: each writes its characters at dst and returns their count.
int edit_ra(char* dst, int32_t ra, int style);
int edit_spd(char* dst, int32_t spd, int style);
int edit_mag(char* dst, int32_t mag);
int edit_epoch(char* dst, int32_t epoch);
int edit_dist(char* dst, int32_t value);

}  // namespace vorn
