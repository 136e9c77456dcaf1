/*
 * Escapes arbitrary bytes for XML. ASCII markup characters and tab, line feed and carriage return
 * become references, other control bytes become U+FFFD, and bytes at 0x80 or above are handed to
 * utf8_length, which returns the length of a valid sequence or 0. A valid sequence is copied
 * whole; otherwise only the current byte is replaced and the scan moves on one byte, so each byte
 * of a broken sequence yields its own replacement.
 */
#include "tools/table/xml_text.h"

#include <cstdint>

namespace vorn {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// Length of the valid UTF-8 sequence that starts text[pos], or 0.
size_t utf8_length(std::string_view text, size_t pos) {
  unsigned char lead = static_cast<unsigned char>(text[pos]);
  size_t length = 0;
  uint32_t code = 0;
  // For example, C3 A9 gives code (0x03 << 6) | 0x29 = 0xE9, which passes the minimum of 0x80 for
  // length 2.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07u;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text counts as invalid.
  if (pos + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(text[pos + i]);
    if ((c & 0xC0u) != 0x80u) return 0;
    code = (code << 6) | (c & 0x3Fu);
  }
  // Overlong forms, surrogates, values past U+10FFFF and the two
  // non-characters that XML excludes are not valid here.
  static constexpr uint32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
  // For example, E0 80 80 decodes to 0, below the three-byte minimum 0x800, so it is rejected as
  // overlong.
  if (code < kMinimum[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF ||
      code == 0xFFFE || code == 0xFFFF) {
    return 0;
  }
  return length;
}

}  // namespace

void append_xml_text(std::string& out, std::string_view text) {
  size_t pos = 0;
  while (pos < text.size()) {
    char c = text[pos];
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x80) {
      size_t length = utf8_length(text, pos);
      if (length == 0) {
        out += kReplacement;
        ++pos;
      } else {
        out.append(text.substr(pos, length));
        pos += length;
      }
      continue;
    }
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      // These three are written as references so that they survive inside attribute values, where
      // an XML parser would otherwise turn them into spaces.
      case '\t':
        out += "&#9;";
        break;
      case '\n':
        out += "&#10;";
        break;
      case '\r':
        out += "&#13;";
        break;
      default:
        if (u < 0x20) {
          out += kReplacement;
        } else {
          out.push_back(c);
        }
    }
    ++pos;
  }
}

}  // namespace vorn
