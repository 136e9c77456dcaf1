// Writing a table made from a listing as CSV, TSV or VOTable. The writer is
// fed in listing order: the first column header fixes the columns, then
// rows and metadata lines follow; the end closes the document.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "astrometry/astrometry.h"
#include "tools/table/columns.h"
#include "tools/table/fixed.h"
#include "tools/table/listing.h"

namespace vorn {

enum class TableFormat { csv, tsv, votable };

enum class MetaKind { comment, summary };

struct MetaLine {
  MetaKind kind;
  std::string line;    // the listing line as it stood
  std::string target;  // for a summary: the target it closes ("center 10 -30")
};

// One cell of a row: nothing (a record without distance), a number, or text.
struct Cell {
  enum Kind { kNull, kNumber, kText } kind = kNull;
  Fixed value;
  std::string_view text;
};

struct TableWriter {
  TableFormat format = TableFormat::csv;
  bool keep_meta = false;  // comment and summary lines are kept as metadata
  bool original = false;   // RA and Dec also in the notation vorn printed
  SkyFrame add_frames[4] = {};  // frames of --add-frame, in the order given
  int add_frame_count = 0;
  std::string epoch;       // "J2016.000" of vorn's "#Epoch:" line; empty without one
  FILE* out = stdout;

  bool started = false;  // the columns are fixed and the table has begun
  ListingLayout layout;
  long layout_line = 0;  // line of the header that fixed the columns
  ColumnId columns[kColumnCount];
  int column_count = 0;
  int degree_digits = 7;

  std::string buffer;                // output waiting to be written
  std::vector<MetaLine> held_meta;   // metadata waiting for its place
  bool write_failed = false;
  int write_errno = 0;  // the system's reason for the first failed write
};

// Chooses the columns for the layout and writes the table's beginning.
void writer_begin(TableWriter& w, const ListingLayout& layout, long line_number);
void writer_row(TableWriter& w, const TargetInfo& target, const ListingRecord& rec);
void writer_meta(TableWriter& w, MetaKind kind, std::string_view line, const TargetInfo& target);
// Writes what is held and the document's end; returns 0, or -1 after a
// message when the output could not be written.
int writer_end(TableWriter& w);

// The description of a column in a table whose positions are at `epoch`
// (empty: each star's mean epoch).
std::string column_description(ColumnId id, const std::string& epoch);

// The cell of one column for a record of a target.
Cell record_cell(ColumnId id, const ListingRecord& rec, const TargetInfo& target,
                 int degree_digits);

// Format-specific parts, called by the functions above.
void delimited_begin(TableWriter& w);
void delimited_row(TableWriter& w, const Cell* cells);
void delimited_meta(TableWriter& w, const MetaLine& meta);
void votable_begin(TableWriter& w);
void votable_row(TableWriter& w, const Cell* cells);
void votable_end(TableWriter& w);

// Writes the buffer out when it has grown past its threshold (or always
// with force), and remembers a failure.
void writer_flush(TableWriter& w, bool force);

}  // namespace vorn
