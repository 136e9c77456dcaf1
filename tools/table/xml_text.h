// Text for XML documents (VOTable, SVG).
#pragma once

#include <string>
#include <string_view>

namespace vorn {

// Appends text escaped for XML element content and attribute values. Input
// bytes are taken as UTF-8: a byte that starts no valid sequence, and a
// control character that XML 1.0 does not allow, become U+FFFD, so that
// whatever a listing holds the document stays well-formed.
void append_xml_text(std::string& out, std::string_view text);

}  // namespace vorn
