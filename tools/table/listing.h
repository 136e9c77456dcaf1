// Reading vorn's listings: the text that vorn writes on standard output.
//
// A listing holds, per target, an identification line ("#Center: ...",
// "#VORN ...", "#VORN Zone ..."), a column header line, fixed-column record
// lines and a summary line ("#--- ..." or "#+++Truncated ..."); echoed input
// comments and verbose trace lines begin with punctuation as well. The
// header line alone tells the layout of the record lines that follow it:
// whether they begin with the star number, the notation of the position
// (decimal degrees, sexagesimal, or integer mas with the south polar
// distance) and whether they end with the distance or the x/y projections.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tools/table/fixed.h"

namespace vorn {

enum class PosStyle { degrees, sexagesimal, mas };

struct ListingLayout {
  bool number = false;  // the lines begin with the 8-digit star number
  PosStyle style = PosStyle::degrees;
  bool xy = false;      // x and y in place of the distance
};

bool operator==(const ListingLayout& a, const ListingLayout& b);

// Every layout vorn can print, for walking and for tests.
constexpr int kLayoutCount = 12;
ListingLayout layout_at(int index);

// The edit flags (core/settings.h) of vorn's output in this layout.
int layout_edit_flags(const ListingLayout& layout);
// The exact header line (without "#" stripped, without line end) of a layout,
// as vorn's formatter writes it.
std::string header_text(const ListingLayout& layout);

// Width of the RA column and of the declination (or SPD) column.
int position_width(PosStyle style);

// A degree value held exactly as num / den degrees.
struct Ratio {
  int64_t num = 0;
  int64_t den = 1;
};

// Digits after the point that keep a position of this style without loss:
// decimal degrees are copied as printed (7 decimals); sexagesimal and mas
// values get 9, which is finer than their 1 mas step by a factor of 280.
int degree_decimals(PosStyle style);

// One record line, read. Views point into the line that was parsed.
struct ListingRecord {
  int64_t number = 0;            // when the layout has the number column
  Ratio ra;                      // degrees
  Ratio dec;                     // degrees
  std::string_view ra_text;      // the RA column as printed
  std::string_view dec_text;     // the declination (or SPD) column as printed
  Fixed ra_mas, spd_mas;         // mas style only: the printed integers
  Fixed sig_ra, sig_dec;         // mas
  Fixed mag;                     // mag, 2 decimals
  Fixed nobs;                    // count
  Fixed epoch;                   // Julian year, 3 decimals
  Fixed pm_ra, pm_dec;           // mas/yr, 1 decimal
  Fixed sig_pm_ra, sig_pm_dec;   // mas/yr, 1 decimal
  Fixed ncat;                    // count
  bool has_distance = false;     // number, zone and whole-sky answers have none
  Fixed dist;                    // arcsec, 2 decimals (layout without x/y)
  Fixed x, y;                    // arcsec, 2 decimals (layout with x/y)
};

// Reads one record line of the given layout into rec. Returns 0, or -1
// after printing "****<tool>: line N: ..." naming the column at fault.
int parse_record(std::string_view line, const ListingLayout& layout, long line_number,
                 ListingRecord* rec);

// What a line of a listing is.
enum class LineKind {
  blank,       // empty, or blanks only
  target,      // an identification line
  header,      // a column header line of a known layout
  bad_header,  // looks like a column header line but matches no layout
  summary,     // "#--- ..." or "#+++Truncated ..."
  note,        // between a target line and its header: "#Epoch: ..." or "#ICRS Center: ..."
  comment,     // any other line beginning with punctuation
  record,      // anything else
};

enum class TargetKind { none, center, number, zone, whole };

struct TargetInfo {
  TargetKind kind = TargetKind::none;
  std::string text;  // the target as vorn printed it after its label
};

const char* target_kind_name(TargetKind kind);

// Removes what vorn adds to a line when its input is a terminal: the
// prompts "----Give <name>: ", which carry no line end and so stand before
// the next line of output. Also drops a trailing carriage return.
std::string_view strip_line(std::string_view line);

// Classifies a stripped line; for a header sets *layout, for an
// identification line sets *target.
LineKind classify_line(std::string_view line, ListingLayout* layout, TargetInfo* target);

// The program name that messages begin with ("****vorn-table: ...").
extern const char* listing_tool_name;

// Prints "****<tool>: line N: <message>" and a line end on standard error.
void listing_error(long line_number, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

}  // namespace vorn
