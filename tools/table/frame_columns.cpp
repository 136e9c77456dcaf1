/*
 * Maps --add-frame columns to sky frames and fills their cells. kFrameColumns pairs each frame
 * with its longitude column, and the latitude column is the next ColumnId. frame_first_column and
 * column_frame search that table in opposite directions. frame_cell converts the record's
 * exact-ratio ICRS position into the frame and rounds it to the column's decimals.
 */
#include "tools/table/frame_columns.h"

#include <cmath>

namespace vorn {

namespace {

struct FrameColumns {
  SkyFrame frame;
  ColumnId first;
};

constexpr FrameColumns kFrameColumns[] = {
    {SkyFrame::kGalactic, kColGlon},
    {SkyFrame::kEcliptic, kColElon},
    {SkyFrame::kFk4, kColRaFk4},
    {SkyFrame::kFk5, kColRaFk5},
};

double ratio_value(const Ratio& r) { return static_cast<double>(r.num) / static_cast<double>(r.den); }

}  // namespace

ColumnId frame_first_column(SkyFrame frame) {
  for (const FrameColumns& f : kFrameColumns) {
    if (f.frame == frame) return f.first;
  }
  return kColumnCount;
}

bool column_frame(ColumnId id, SkyFrame* frame) {
  for (const FrameColumns& f : kFrameColumns) {
    // Relies on each latitude column's id being one more than its frame's longitude id.
    if (id == f.first || id == f.first + 1) {
      *frame = f.frame;
      return true;
    }
  }
  return false;
}

Cell frame_cell(ColumnId id, const ListingRecord& rec) {
  SkyFrame frame = SkyFrame::kIcrs;
  // Any column without a frame gets an empty default Cell.
  if (!column_frame(id, &frame)) return Cell{};
  double lon = 0.0;
  double lat = 0.0;
  icrs_to_frame(frame, ratio_value(rec.ra), ratio_value(rec.dec), &lon, &lat);
  // Nine decimals of a degree (3.6 microarcseconds) are finer than any
  // listing's positions; more digits would be noise.
  const int decimals = kColumns[id].decimals;
  const double scale = std::pow(10.0, decimals);
  bool is_lon = id == frame_first_column(frame);
  Cell cell;
  cell.kind = Cell::kNumber;
  // With 9 decimals, a longitude of 12.5 becomes 12500000000 units.
  cell.value = {static_cast<int64_t>(std::llround((is_lon ? lon : lat) * scale)), decimals};
  // A longitude that rounds up to 360 is 0.
  if (is_lon && cell.value.units >= static_cast<int64_t>(360.0 * scale)) cell.value.units = 0;
  return cell;
}

}  // namespace vorn
