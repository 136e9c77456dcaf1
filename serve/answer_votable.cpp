// VOTable 1.4 answers. One results resource holds the QUERY_STATUS INFO
// that DAL clients read ("OK", or "OVERFLOW" when MAXREC or the server's
// cap cut the answer), the ICRS coordinate system and one table whose
// first three columns carry the cone search UCDs.
#include <cstdio>

#include "serve/answer.h"
#include "serve/columns.h"
#include "tools/table/xml_text.h"

namespace vorn {

namespace {

// Shared by normal and error answers, so both open the same results resource; each writer closes
// the resource itself.
constexpr const char* kDocumentStart =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<VOTABLE version=\"1.4\" xmlns=\"http://www.ivoa.net/xml/VOTable/v1.3\"\n"
    " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
    " <RESOURCE type=\"results\">\n";

// The column name serves as both name and ID. A precision attribute appears only for columns with
// decimals. RA and Dec point to the COOSYS whose ID "icrs" write_votable emits.
void append_field(std::string& out, ServeColumn c) {
  const ServeColumnInfo& info = serve_column(c);
  out += "   <FIELD";
  append_xml_attribute(out, "name", info.name);
  append_xml_attribute(out, "ID", info.name);
  append_xml_attribute(out, "datatype", info.datatype);
  if (info.unit) append_xml_attribute(out, "unit", info.unit);
  append_xml_attribute(out, "ucd", info.ucd);
  if (info.decimals > 0) append_xml_attribute(out, "precision", std::to_string(info.decimals));
  if (c == kServeRa || c == kServeDec) append_xml_attribute(out, "ref", "icrs");
  out += ">\n    <DESCRIPTION>";
  append_xml_text(out, info.description);
  out += "</DESCRIPTION>\n   </FIELD>\n";
}

}  // namespace

// QUERY_STATUS comes first in the resource, where DAL clients look for it. Then come the target
// and the match and tested counts as INFOs, the coordinate system the RA and Dec fields refer to,
// the FIELDs of the VERB level, and one TR per record. The target goes through
// append_xml_attribute because it is built from request values.
void write_votable(std::string& out, const ServeRequest& rq, const QueryAnswer& answer) {
  out += kDocumentStart;
  out += "  <INFO name=\"QUERY_STATUS\" value=\"";
  out += answer.truncated ? "OVERFLOW" : "OK";
  out += "\"/>\n";
  out += "  <INFO name=\"target\"";
  append_xml_attribute(out, "value", target_text(rq));
  out += "/>\n  <INFO name=\"matches\" value=\"";
  out += std::to_string(answer.matches);
  out += "\"/>\n  <INFO name=\"tested\" value=\"";
  out += std::to_string(answer.tested);
  out += "\"/>\n  <COOSYS ID=\"icrs\" system=\"ICRS\"/>\n";
  out += "  <TABLE name=\"vorn\">\n   <DESCRIPTION>VORN1 stars</DESCRIPTION>\n";
  int count = 0;
  const ServeColumn* columns = verb_columns(rq.verb, &count);
  for (int i = 0; i < count; ++i) append_field(out, columns[i]);
  out += "   <DATA>\n    <TABLEDATA>\n";
  for (const StarRecord& rec : answer.records) {
    out += "     <TR>";
    for (int i = 0; i < count; ++i) {
      out += "<TD>";
      // A column that append_value leaves empty, such as the distance of a number or zone answer,
      // gives an empty TD.
      append_value(out, columns[i], rec);
      out += "</TD>";
    }
    out += "</TR>\n";
  }
  out += "    </TABLEDATA>\n   </DATA>\n  </TABLE>\n </RESOURCE>\n</VOTABLE>\n";
}

// The message appears twice: as the text of the QUERY_STATUS INFO and as the value of the Error
// INFO. No TABLE follows.
void write_votable_error(std::string& out, std::string_view message) {
  out += kDocumentStart;
  out += "  <INFO name=\"QUERY_STATUS\" value=\"ERROR\">";
  append_xml_text(out, message);
  out += "</INFO>\n  <INFO name=\"Error\"";
  append_xml_attribute(out, "value", message);
  out += "/>\n </RESOURCE>\n</VOTABLE>\n";
}

const char* content_type(AnswerFormat format) {
  switch (format) {
    case AnswerFormat::votable: return "text/xml; charset=UTF-8";
    case AnswerFormat::csv: return "text/csv; charset=UTF-8";
    case AnswerFormat::text: return "text/plain; charset=UTF-8";
  }
  // Reached only for a value outside the three named formats.
  return "text/plain";
}

}  // namespace vorn
