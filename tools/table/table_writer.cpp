/*
 * Builds the output table from listing lines. The first header's layout and the options fix the
 * column list in select_columns. After that, writer_row turns each record into cells through
 * record_cell and hands them to the CSV/TSV or VOTable row writer. All output gathers in w.buffer,
 * which writer_flush writes in pieces of 64 KiB; a failed write is remembered rather than stopping
 * the run. Metadata is held back for a VOTable, and for CSV/TSV only until the table has begun.
 * writer_begin must come before any writer_row, and writer_end comes last: it closes the VOTable,
 * writes what is left and reports a failure once.
 */
#include "tools/table/table_writer.h"

#include <cerrno>
#include <cstring>

#include "tools/table/frame_columns.h"

namespace vorn {

namespace {

// Output is gathered and written in pieces of this size.
constexpr size_t kFlushThreshold = 1 << 16;

// Fills columns in table order and returns their count. The count is 2 for the target, then 1 for
// the star number if present, 2 for RA and Dec, 2 for --original with sexagesimal or mas, 10 for
// the values, 1 for the distance or 2 for x and y, and 2 for each added frame. For example, a
// sexagesimal layout with numbers, --original, xy and one frame gives 21 columns.
int select_columns(const ListingLayout& layout, const TableWriter& w, ColumnId* columns) {
  const bool original = w.original;
  int n = 0;
  columns[n++] = kColTargetKind;
  columns[n++] = kColTarget;
  if (layout.number) columns[n++] = kColNumber;
  columns[n++] = kColRa;
  columns[n++] = kColDec;
  // Decimal degrees are already the printed notation, so they get no copy.
  if (original && layout.style == PosStyle::sexagesimal) {
    columns[n++] = kColRaHms;
    columns[n++] = kColDecDms;
  } else if (original && layout.style == PosStyle::mas) {
    columns[n++] = kColRaMas;
    columns[n++] = kColSpdMas;
  }
  for (ColumnId id : {kColSigRa, kColSigDec, kColMag, kColNobs, kColEpoch, kColPmRa, kColPmDec,
                      kColSigPmRa, kColSigPmDec, kColNcat}) {
    columns[n++] = id;
  }
  if (layout.xy) {
    columns[n++] = kColX;
    columns[n++] = kColY;
  } else {
    columns[n++] = kColDist;
  }
  for (int i = 0; i < w.add_frame_count; ++i) {
    // A frame's two columns are adjacent ids, starting at frame_first_column.
    ColumnId first = frame_first_column(w.add_frames[i]);
    columns[n++] = first;
    columns[n++] = static_cast<ColumnId>(first + 1);
  }
  return n;
}

Cell number_cell(const Fixed& value) {
  Cell cell;
  cell.kind = Cell::kNumber;
  cell.value = value;
  return cell;
}

Cell text_cell(std::string_view text) {
  Cell cell;
  cell.kind = Cell::kText;
  cell.text = text;
  return cell;
}

}  // namespace

// RA and Dec are turned from their exact ratio into a fixed number with degree_digits decimals.
// Text cells are views into the record and the target, so they last only as long as those do.
Cell record_cell(ColumnId id, const ListingRecord& rec, const TargetInfo& target,
                 int degree_digits) {
  switch (id) {
    case kColTargetKind:
      return text_cell(target_kind_name(target.kind));
    case kColTarget:
      return text_cell(target.text);
    case kColNumber:
      return number_cell({rec.number, 0});
    case kColRa:
      return number_cell(fixed_from_ratio(rec.ra.num, rec.ra.den, degree_digits));
    case kColDec:
      return number_cell(fixed_from_ratio(rec.dec.num, rec.dec.den, degree_digits));
    case kColRaHms:
      return text_cell(rec.ra_text);
    case kColDecDms:
      return text_cell(rec.dec_text);
    case kColRaMas:
      return number_cell(rec.ra_mas);
    case kColSpdMas:
      return number_cell(rec.spd_mas);
    case kColSigRa:
      return number_cell(rec.sig_ra);
    case kColSigDec:
      return number_cell(rec.sig_dec);
    case kColMag:
      return number_cell(rec.mag);
    case kColNobs:
      return number_cell(rec.nobs);
    case kColEpoch:
      return number_cell(rec.epoch);
    case kColPmRa:
      return number_cell(rec.pm_ra);
    case kColPmDec:
      return number_cell(rec.pm_dec);
    case kColSigPmRa:
      return number_cell(rec.sig_pm_ra);
    case kColSigPmDec:
      return number_cell(rec.sig_pm_dec);
    case kColNcat:
      return number_cell(rec.ncat);
    case kColDist:
      // A record without the "; distance" part gives null cells here.
      return rec.has_distance ? number_cell(rec.dist) : Cell{};
    case kColX:
      return rec.has_distance ? number_cell(rec.x) : Cell{};
    case kColY:
      return rec.has_distance ? number_cell(rec.y) : Cell{};
    case kColGlon:
    case kColGlat:
    case kColElon:
    case kColElat:
    case kColRaFk4:
    case kColDecFk4:
    case kColRaFk5:
    case kColDecFk5:
      return frame_cell(id, rec);
    // kColumnCount is not a column and gives a null cell.
    case kColumnCount:
      break;
  }
  return Cell{};
}

// Writes only when forced or once 65536 bytes have gathered. After the first failed write the data
// is still dropped and the buffer cleared, so memory does not grow, while the errno of that first
// failure is kept.
void writer_flush(TableWriter& w, bool force) {
  if (w.buffer.empty() || (!force && w.buffer.size() < kFlushThreshold)) return;
  if (!w.write_failed && std::fwrite(w.buffer.data(), 1, w.buffer.size(), w.out) != w.buffer.size()) {
    w.write_failed = true;
    w.write_errno = errno;
  }
  w.buffer.clear();
}

// Marks the table as begun and fixes its columns and the number of degree decimals from the
// header's layout.
void writer_begin(TableWriter& w, const ListingLayout& layout, long line_number) {
  w.started = true;
  w.layout = layout;
  w.layout_line = line_number;
  w.column_count = select_columns(layout, w, w.columns);
  w.degree_digits = degree_decimals(layout.style);
  if (w.format == TableFormat::votable) {
    votable_begin(w);
  } else {
    // The epoch holds for every row, so it leads the file; then the metadata
    // met before the first header, above the names.
    if (!w.epoch.empty()) w.buffer += "#Epoch: " + w.epoch + "\n";
    for (const MetaLine& meta : w.held_meta) delimited_meta(w, meta);
    w.held_meta.clear();
    delimited_begin(w);
  }
}

// Without an epoch the description from kColumns is used. With one, RA, Dec, their errors and
// every column of an added frame name that epoch, and the epoch column is reworded; for example
// "J2016.000" gives "Right ascension (ICRS) at epoch J2016.000".
std::string column_description(ColumnId id, const std::string& epoch) {
  std::string text = kColumns[id].description;
  if (epoch.empty()) return text;
  SkyFrame frame = SkyFrame::kIcrs;
  switch (id) {
    case kColRa:
      return "Right ascension (ICRS) at epoch " + epoch;
    case kColDec:
      return "Declination (ICRS) at epoch " + epoch;
    case kColEpoch:
      return "Epoch of the position, Julian year: the epoch vorn was asked for";
    case kColSigRa:
    case kColSigDec:
      return text + " at epoch " + epoch;
    default:
      return column_frame(id, &frame) ? text + " at epoch " + epoch : text;
  }
}

void writer_row(TableWriter& w, const TargetInfo& target, const ListingRecord& rec) {
  // Only the first column_count cells are filled, in the order of w.columns.
  Cell cells[kColumnCount];
  for (int i = 0; i < w.column_count; ++i) {
    cells[i] = record_cell(w.columns[i], rec, target, w.degree_digits);
  }
  if (w.format == TableFormat::votable) {
    votable_row(w, cells);
  } else {
    delimited_row(w, cells);
  }
  // Writes only when the buffer has passed the threshold.
  writer_flush(w, false);
}

void writer_meta(TableWriter& w, MetaKind kind, std::string_view line, const TargetInfo& target) {
  // Without --comments every comment and summary line is dropped.
  if (!w.keep_meta) return;
  MetaLine meta{kind, std::string(line), {}};
  if (kind == MetaKind::summary && target.kind != TargetKind::none) {
    // A summary records the target it closes as the target's kind name, a blank and the target
    // text.
    meta.target = std::string(target_kind_name(target.kind)) + " " + target.text;
  }
  // A VOTable holds its metadata after the data; a CSV or TSV file holds
  // it where it stood, once the column names are out.
  if (w.format == TableFormat::votable || !w.started) {
    w.held_meta.push_back(std::move(meta));
  } else {
    delimited_meta(w, meta);
  }
}

int writer_end(TableWriter& w) {
  // A table that never began gets no VOTable end.
  if (w.format == TableFormat::votable && w.started) votable_end(w);
  writer_flush(w, true);
  // fflush and ferror also catch failures of data that stdio had buffered after the last fwrite.
  if (!w.write_failed && (std::fflush(w.out) != 0 || std::ferror(w.out))) {
    w.write_failed = true;
    w.write_errno = errno;
  }
  if (w.write_failed) {
    std::fprintf(stderr, "****%s: cannot write the output: %s\n", listing_tool_name,
                 std::strerror(w.write_errno));
    return -1;
  }
  return 0;
}

}  // namespace vorn
