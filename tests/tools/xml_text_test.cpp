// Text put into VOTable and SVG documents stays well-formed XML.
#include <gtest/gtest.h>

#include <string>

#include "tools/table/xml_text.h"

namespace vorn {

namespace {

// Each byte that is invalid or barred is replaced on its own, so a rejected n-byte sequence yields
// n three-byte replacements: the overlong form gives two, the one beyond U+10FFFF four.
TEST(XmlText, EscapesMarkupAndReplacesWhatXmlCannotHold) {
  struct Case {
    const char* name;
    // A std::string, so the control-character input keeps its embedded NUL; that input is built
    // with an explicit length of 7.
    std::string in;
    std::string out;
  } cases[] = {
      {"markup", "a<b>&\"c'", "a&lt;b&gt;&amp;&quot;c&apos;"},
      {"tab and line ends kept as references", "a\tb\nc\rd", "a&#9;b&#10;c&#13;d"},
      {"other control characters", std::string("a\x01" "b\x1f" "c\0d", 7),
       "a\xef\xbf\xbd" "b\xef\xbf\xbd" "c\xef\xbf\xbd" "d"},
      {"valid two, three and four byte sequences", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
       "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"},
      {"stray continuation byte", "a\x80z", "a\xef\xbf\xbdz"},
      {"overlong form", "\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},
      {"truncated sequence at the end", "a\xe2\x82", "a\xef\xbf\xbd\xef\xbf\xbd"},
      {"surrogate", "\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80",
       "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
      {"non-character U+FFFE", "\xef\xbf\xbe", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
  };
  for (const Case& c : cases) {
    // Starts empty, so the comparison sees only what append_xml_text adds.
    std::string out;
    append_xml_text(out, c.in);
    EXPECT_EQ(out, c.out) << c.name;
  }
}

}  // namespace

}  // namespace vorn
