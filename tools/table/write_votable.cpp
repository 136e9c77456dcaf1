// VOTable 1.4 with TABLEDATA. Each column carries its unit, UCD and
// description; RA and Dec refer to an ICRS coordinate system. Metadata
// lines go into INFO elements after the data, which the format allows, so
// that the rows can be written as they are read.
#include <string>

#include "tools/table/frame_columns.h"
#include "tools/table/table_writer.h"
#include "tools/table/xml_text.h"

namespace vorn {

namespace {

// RA and Dec take their precision from w.degree_digits, other columns from their own decimals; for
// example, degree_digits 6 writes precision="6", and a value of 0 or less writes no precision
// attribute.
void append_field(TableWriter& w, ColumnId id) {
  const ColumnInfo& column = kColumns[id];
  std::string& out = w.buffer;
  out += "   <FIELD";
  append_xml_attribute(out, "name", column.name);
  append_xml_attribute(out, "ID", column.name);
  append_xml_attribute(out, "datatype", column.datatype);
  if (column.arraysize) append_xml_attribute(out, "arraysize", column.arraysize);
  if (column.unit) append_xml_attribute(out, "unit", column.unit);
  append_xml_attribute(out, "ucd", column.ucd);
  int decimals = (id == kColRa || id == kColDec) ? w.degree_digits : column.decimals;
  if (decimals > 0) append_xml_attribute(out, "precision", std::to_string(decimals));
  // RA and Dec always point at the "icrs" COOSYS that votable_begin writes first; any other column
  // gets a ref only when column_frame reports a frame for it, and the kIcrs start value is only
  // used if it does not set one.
  SkyFrame frame = SkyFrame::kIcrs;
  if (id == kColRa || id == kColDec) {
    append_xml_attribute(out, "ref", "icrs");
  } else if (column_frame(id, &frame)) {
    append_xml_attribute(out, "ref", sky_frame_name(frame));
  }
  out += ">\n    <DESCRIPTION>";
  // The description can depend on the table's epoch string as well as on the column.
  append_xml_text(out, column_description(id, w.epoch));
  out += "</DESCRIPTION>\n   </FIELD>\n";
}

// One coordinate system per frame of the table; `epoch` is that of the
// positions when vorn moved them, else absent (each star's mean epoch).
void append_coosys(TableWriter& w, const char* id, const char* system, const char* equinox) {
  std::string& out = w.buffer;
  out += "  <COOSYS";
  append_xml_attribute(out, "ID", id);
  append_xml_attribute(out, "system", system);
  if (equinox) append_xml_attribute(out, "equinox", equinox);
  // An empty epoch leaves out the attribute, so readers take each star's own mean epoch.
  if (!w.epoch.empty()) append_xml_attribute(out, "epoch", w.epoch);
  out += "/>\n";
}

}  // namespace

// Writes everything up to the opening of TABLEDATA: the ICRS system, one COOSYS per extra frame,
// and one FIELD per chosen column; votable_row must follow, then votable_end, which closes every
// element opened here.
void votable_begin(TableWriter& w) {
  std::string& out = w.buffer;
  out +=
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<VOTABLE version=\"1.4\" xmlns=\"http://www.ivoa.net/xml/VOTable/v1.3\">\n"
      " <RESOURCE type=\"results\">\n";
  append_coosys(w, "icrs", "ICRS", nullptr);
  for (int i = 0; i < w.add_frame_count; ++i) {
    switch (w.add_frames[i]) {
      case SkyFrame::kFk4:
        append_coosys(w, "fk4", "eq_FK4", "B1950");
        break;
      case SkyFrame::kFk5:
        append_coosys(w, "fk5", "eq_FK5", "J2000");
        break;
      case SkyFrame::kGalactic:
        append_coosys(w, "galactic", "galactic", nullptr);
        break;
      case SkyFrame::kEcliptic:
        append_coosys(w, "ecliptic", "ecl_FK5", "J2000");
        break;
      // ICRS was written unconditionally above; writing it again here would give two elements with
      // the ID "icrs".
      case SkyFrame::kIcrs:
        break;
    }
  }
  out +=
      "  <TABLE name=\"vorn\">\n"
      "   <DESCRIPTION>VORN1 stars listed by vorn</DESCRIPTION>\n";
  // FIELD order follows w.columns, and votable_row writes cells in the same index order, so
  // cells[i] must belong to w.columns[i].
  for (int i = 0; i < w.column_count; ++i) append_field(w, w.columns[i]);
  out += "   <DATA>\n    <TABLEDATA>\n";
}

void votable_row(TableWriter& w, const Cell* cells) {
  std::string& out = w.buffer;
  out += "     <TR>";
  for (int i = 0; i < w.column_count; ++i) {
    const Cell& cell = cells[i];
    if (cell.kind == Cell::kNull) {
      out += "<TD/>";
      continue;
    }
    out += "<TD>";
    // Any kind other than null or number is written as escaped text.
    if (cell.kind == Cell::kNumber) {
      append_fixed(out, cell.value);
    } else {
      append_xml_text(out, cell.text);
    }
    out += "</TD>";
  }
  out += "</TR>\n";
}

void votable_end(TableWriter& w) {
  std::string& out = w.buffer;
  out += "    </TABLEDATA>\n   </DATA>\n";
  // Metadata held back during the rows is written here, after DATA, each line as one INFO whose
  // value attribute carries the line.
  for (const MetaLine& meta : w.held_meta) {
    out += "   <INFO";
    append_xml_attribute(out, "name", meta.kind == MetaKind::summary ? "summary" : "comment");
    append_xml_attribute(out, "value", meta.line);
    // With no target the INFO is self-closing; otherwise the target becomes its escaped element
    // content.
    if (meta.target.empty()) {
      out += "/>\n";
    } else {
      out += ">";
      append_xml_text(out, meta.target);
      out += "</INFO>\n";
    }
    writer_flush(w, false);
  }
  // Clearing the held lines keeps a second call from writing them again.
  w.held_meta.clear();
  out += "  </TABLE>\n </RESOURCE>\n</VOTABLE>\n";
}

}  // namespace vorn
