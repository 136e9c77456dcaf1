// The extra columns of --add-frame: each row's ICRS position turned into
// another sky frame, two columns per frame.
#pragma once

#include "astrometry/astrometry.h"
#include "tools/table/columns.h"
#include "tools/table/table_writer.h"

namespace vorn {

// The longitude column of a frame (its latitude column follows it), or
// kColumnCount for ICRS, which the table holds already.
ColumnId frame_first_column(SkyFrame frame);

// The frame of an --add-frame column, or false for any other column.
bool column_frame(ColumnId id, SkyFrame* frame);

// The cell of an --add-frame column: the record's position in that frame,
// to 1e-9 degree.
Cell frame_cell(ColumnId id, const ListingRecord& rec);

}  // namespace vorn
