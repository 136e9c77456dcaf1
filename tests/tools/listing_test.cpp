// The reader of vorn's listings: exact decimals, header lines, line kinds
// and record lines of every layout.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/settings.h"
#include "output/format.h"
#include "tools/table/fixed.h"
#include "tools/table/listing.h"
#include "tools/table/listing_reader.h"
#include "tools/listing_samples.h"

namespace vorn {

namespace {

// Renders a Fixed into a fresh string so tests compare canonical text; for example, input "+.5"
// comes back as "0.5".
std::string fixed_text(const Fixed& f) {
  std::string s;
  append_fixed(s, f);
  return s;
}

// parse_fixed succeeds (returns 0) only for an optional sign and digits with exactly `decimals`
// digits after a point, or no point at all when decimals is 0. "12" with 2 decimals and "1.5" with
// 0 both fail, as do surrounding spaces, exponents and overflow. Canonical text drops "+", adds a
// 0 before a leading point, and prints "-0.00" as "0.00".
TEST(Fixed, ReadsPrintedNumbersExactlyAndRefusesOthers) {
  struct Case {
    const char* text;
    int decimals;
    bool ok;
    const char* canonical;
  } cases[] = {
      {"12.34", 2, true, "12.34"},   {"-0.50", 2, true, "-0.50"},  {"+.5", 1, true, "0.5"},
      {"-.7", 1, true, "-0.7"},      {".123", 3, true, "0.123"},   {"1998.123", 3, true, "1998.123"},
      {"-0.00", 2, true, "0.00"},    {"+.0", 1, true, "0.0"},      {"15", 0, true, "15"},
      {"-3", 0, true, "-3"},         {"12.3", 2, false, ""},       {"12.345", 2, false, ""},
      {"12", 2, false, ""},          {"1.2.3", 1, false, ""},      {".", 1, false, ""},
      {"+", 0, false, ""},           {"", 0, false, ""},           {"1e3", 0, false, ""},
      {" 5", 0, false, ""},          {"5 ", 0, false, ""},         {"1.5", 0, false, ""},
      {"1234567890123456789", 0, false, ""},
  };
  for (const Case& c : cases) {
    Fixed f;
    int result = parse_fixed(c.text, c.decimals, &f);
    // Only success versus non-zero is checked; the exact failure value is not.
    EXPECT_EQ(result == 0, c.ok) << c.text;
    if (c.ok && result == 0) {
      EXPECT_EQ(fixed_text(f), c.canonical) << c.text;
    }
  }
}

// fixed_from_ratio(num, den, d) gives num/den at d decimals, rounding halves away from zero. 5/10
// gives "1" and -5/10 gives "-1", while ±4/10 both give "0" with no sign. 1/3600000 =
// 0.0000002777… rounds up to 0.000000278, and 82304526/2400000 is exactly 34.2935525, padded to
// nine places.
TEST(Fixed, RatiosRoundHalvesAwayFromZero) {
  struct Case {
    int64_t num, den;
    int decimals;
    const char* text;
  } cases[] = {
      {82304526, 2400000, 9, "34.293552500"},     // 02:17:10.4526
      {-24000000, 3600000, 9, "-6.666666667"},    // -06:40:00.000
      {1, 3600000, 9, "0.000000278"},             // 1 mas
      {-1, 3600000, 9, "-0.000000278"},
      {1295999999, 3600000, 9, "359.999999722"},  // the largest RA in mas
      {5, 10, 0, "1"},
      {-5, 10, 0, "-1"},
      {4, 10, 0, "0"},
      {-4, 10, 0, "0"},
      {342935524, 10000000, 7, "34.2935524"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fixed_text(fixed_from_ratio(c.num, c.den, c.decimals)), c.text) << c.num;
  }
}

// Six layouts must print exactly the sample headers, and classify_line must read each back as a
// header of the same layout. After that, every pair of layouts up to kLayoutCount is compared so
// that no two layouts print the same header.
TEST(Listing, HeaderTextsAreThoseVornPrints) {
  struct Case {
    ListingLayout layout;
    const std::string& header;
  } cases[] = {
      {{true, PosStyle::degrees, false}, samples::kHeaderDegrees},
      {{false, PosStyle::sexagesimal, false}, samples::kHeaderSexa},
      {{false, PosStyle::mas, false}, samples::kHeaderMas},
      {{false, PosStyle::degrees, true}, samples::kHeaderXY},
      {{true, PosStyle::sexagesimal, true}, samples::kHeaderSexaNumberXY},
      {{true, PosStyle::mas, false}, samples::kHeaderMasNumber},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(header_text(c.layout), c.header);
    ListingLayout found;
    TargetInfo target;
    // target is an out-parameter that classify_line fills. Here only the kind and the found layout
    // are checked.
    ASSERT_EQ(classify_line(c.header, &found, &target), LineKind::header) << c.header;
    EXPECT_TRUE(found == c.layout) << c.header;
  }
  // Every layout has a header of its own, so no header is read as another.
  for (int i = 0; i < kLayoutCount; ++i) {
    for (int j = i + 1; j < kLayoutCount; ++j) {
      EXPECT_NE(header_text(layout_at(i)), header_text(layout_at(j)));
    }
  }
}

// Every combination of the five edit flag bits that shape a listing gives
// a header that the reader takes for the layout of its record lines:
// the number column, the position style (mas before sexagesimal), x/y.
TEST(Listing, ReadsEveryHeaderVornPrintsAsItsLayout) {
  // All 32 values of the five bits are tried. When kEditMas and kEditSexa are both set, mas wins.
  // layout_edit_flags must reproduce the flags without kEditEpoch, and without kEditSexa whenever
  // kEditMas is set, because neither bit is kept in a ListingLayout. For example, mas | sexa |
  // epoch comes back as mas alone.
  for (int flags = 0; flags < 32; ++flags) {
    SCOPED_TRACE(flags);
    ListingLayout expected;
    expected.number = (flags & kEditNumber) != 0;
    expected.style = (flags & kEditMas) ? PosStyle::mas : (flags & kEditSexa) ? PosStyle::sexagesimal
                                                                            : PosStyle::degrees;
    expected.xy = (flags & kEditXY) != 0;
    ListingLayout found;
    TargetInfo target;
    ASSERT_EQ(classify_line(edit_header(flags), &found, &target), LineKind::header) << edit_header(flags);
    EXPECT_TRUE(found == expected);
    EXPECT_EQ(layout_edit_flags(found), flags & ~kEditEpoch & ~((flags & kEditMas) ? kEditSexa : 0));
  }
}

// One line at a time: text after "#Center: " or "#VORN " is kept verbatim, trailing space
// included, and "#VORN Zone " keeps only the zone. "#---" and "#+++Truncated" lines are summaries.
// A header with one extra trailing space, or with its spacing collapsed, becomes bad_header rather
// than a comment, so header matching is exact.
TEST(Listing, ClassifiesEveryKindOfLine) {
  struct Case {
    std::string line;
    LineKind kind;
    TargetKind target;
    const char* text;
  } cases[] = {
      {"#Center: 10 -30", LineKind::target, TargetKind::center, "10 -30"},
      {"#Center: 12:30:00 -45:30:00 ", LineKind::target, TargetKind::center, "12:30:00 -45:30:00 "},
      {"#Center: ", LineKind::target, TargetKind::center, ""},
      {"#VORN 12345", LineKind::target, TargetKind::number, "12345"},
      {"#VORN 100,200", LineKind::target, TargetKind::number, "100,200"},
      {"#VORN Zone 12", LineKind::target, TargetKind::zone, "12"},
      {"#VORN (whole)", LineKind::target, TargetKind::whole, "(whole)"},
      {"#--- 3 matches (120 tested)", LineKind::summary, TargetKind::none, ""},
      {"#+++Truncated to 100 out of 101 matches (2345 tested)", LineKind::summary,
       TargetKind::none, ""},
      {"# a comment", LineKind::comment, TargetKind::none, ""},
      {"+ echoed", LineKind::comment, TargetKind::none, ""},
      {"#....vorn_center(10.00000, -30.00000) maxrad=0.12500, limits_10mas:", LineKind::comment,
       TargetKind::none, ""},
      {samples::kHeaderDegrees + " ", LineKind::bad_header, TargetKind::none, ""},
      {"#1VORN RA (ICRS) Dec +/- +/- VOmag No Epoch", LineKind::bad_header, TargetKind::none, ""},
      {"", LineKind::blank, TargetKind::none, ""},
      {"   ", LineKind::blank, TargetKind::none, ""},
      {samples::kRecordDegrees, LineKind::record, TargetKind::none, ""},
      {samples::kRecordMas, LineKind::record, TargetKind::none, ""},
      {samples::kRecordSexa, LineKind::record, TargetKind::none, ""},
  };
  for (const Case& c : cases) {
    ListingLayout layout;
    TargetInfo target;
    EXPECT_EQ(classify_line(c.line, &layout, &target), c.kind) << c.line;
    // Target kind and text are compared only for target lines; for other kinds the content of
    // target is not looked at.
    if (c.kind == LineKind::target) {
      EXPECT_EQ(target.kind, c.target) << c.line;
      EXPECT_EQ(target.text, c.text) << c.line;
    }
  }
}

// Echoed comments fool the companions: vorn echoes input comments as they
// stand, so only the framing (a target line and its header line, then one
// summary) tells vorn's lines from comments that look like them.
TEST(ListingReader, EchoedCommentsThatLookLikeFramingStayComments) {
  using K = LineKind;
  const std::string& header = samples::kHeaderDegrees;
  const std::string& record = samples::kRecordDegrees;
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::vector<LineKind> kinds;
  } cases[] = {
      {"a centre comment between two targets",
       {"#Center: 187.5 -59.7", header, record, "#--- 1 matches (9 tested)", "#Center: 0 -89.99",
        "#Center: 10 -60", header, "#--- 0 matches (4 tested)"},
       {K::target, K::header, K::record, K::summary, K::comment, K::target, K::header, K::summary}},
      {"a comment that mentions VOmag",
       {"#Center: 1 -1", header, "#--- 0 matches (0 tested)", "# sorted by VOmag", "#Center: 2 -2",
        header},
       {K::target, K::header, K::summary, K::comment, K::target, K::header}},
      {"an echoed header line and summary lines",
       {"#VORN 5", header, record, "#+++Truncated to 1 out of 2 matches (2 tested)", header,
        "#--- 7 matches (8 tested)", "#+++Truncated to 1 out of 9 matches (9 tested)"},
       {K::target, K::header, K::record, K::summary, K::comment, K::comment, K::comment}},
      {"a target line at the end of the input", {"#--- 1 matches (1 tested)", "#VORN Zone 3"},
       {K::comment, K::comment}},
      {"a damaged header before records is kept for the caller to refuse",
       {"#Center: 1 -1", "#1VORN RA (ICRS) Dec VOmag", record}, {K::target, K::bad_header, K::record}},
      {"a comment that mentions VOmag after a centre comment",
       {"#Center: 0 -89.99", "# sorted by VOmag", "#Center: 1 -1", header},
       {K::comment, K::comment, K::target, K::header}},
      {"prompts of an interactive run",
       {"----Give Center: #Center: 0 -89.99", "----Give Center: #Center: 1 -1", header},
       {K::comment, K::target, K::header}},
      {"the notes of --epoch and --frame between a target and its header",
       {"#Center: 300 -27", "#Epoch: J2016.000", "#ICRS Center: 1.000000000 -89.500000000", header, record,
        "#VORN 5", "#Epoch: J2016.000", header},
       {K::target, K::note, K::note, K::header, K::record, K::target, K::note, K::header}},
      {"notes anywhere else are echoed comments",
       {"#Epoch: J2016.000", "#Center: 1 -1", header, "#Epoch: J2016.000", "#ICRS Center: 1 -1",
        "#--- 0 matches (0 tested)"},
       {K::comment, K::target, K::header, K::comment, K::comment, K::summary}},
      {"three notes are more than vorn prints: no target",
       {"#Center: 1 -1", "#Epoch: J2016.000", "#Epoch: J2016.000", "#Epoch: J2016.000", header},
       {K::comment, K::comment, K::comment, K::comment, K::comment}},
  };
  // The cases expect a target to count only when its header follows, with at most two notes in
  // between. A summary counts only once per target, and later headers or summaries become
  // comments. A target with nothing after it becomes a comment. A bad_header right after a target
  // keeps its kind so the caller can refuse it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text;
    // Each line gets a "\n" so the reader sees ordinary line ends, including after the last line.
    for (const std::string& l : c.lines) text += l + "\n";
    std::istringstream in(text);
    ListingReader reader;
    reader.in = &in;
    ListingLine line;
    std::vector<LineKind> kinds;
    while (next_listing_line(reader, &line)) {
      // Line numbers count every input line from 1, comments and blanks included. The stored text
      // is the line after strip_line.
      EXPECT_EQ(line.number, static_cast<long>(kinds.size()) + 1);
      EXPECT_EQ(line.text, strip_line(c.lines[kinds.size()]));
      kinds.push_back(line.kind);
    }
    EXPECT_EQ(kinds, c.kinds);
  }
}

// strip_line removes any number of leading "----Give Center: ", "----Give VORN-ID: " or "----Give
// VORN Zone: " prompts, and a trailing "\r". An unknown prompt such as "----Give Nothing: " is
// left as it stands, and a bare prompt strips to "".
TEST(Listing, StripsPromptsOfInteractiveRunsAndCarriageReturns) {
  struct Case {
    const char* line;
    const char* stripped;
  } cases[] = {
      {"----Give Center: #Center: 10 -30", "#Center: 10 -30"},
      {"----Give VORN-ID: ----Give VORN-ID: #VORN 5", "#VORN 5"},
      {"----Give VORN Zone: #VORN Zone 7", "#VORN Zone 7"},
      {"----Give Center: ", ""},
      {"#--- 1 matches (5 tested)\r", "#--- 1 matches (5 tested)"},
      {"----Give Nothing: x", "----Give Nothing: x"},
  };
  for (const Case& c : cases) EXPECT_EQ(strip_line(c.line), c.stripped) << c.line;
}

// line refers to a namespace-scope sample constant, so the reference outlives the case array.
// number says whether rec.number is checked.
struct RecordCase {
  const char* name;
  const std::string& line;
  ListingLayout layout;
  const char* ra;   // degrees, as the table writes them
  const char* dec;
  bool number;
};

// parse_record returns 0 and fills rec, giving RA and Dec as a num/den ratio in degrees. They are
// rendered at 7 decimals for the degrees style and 9 otherwise, as the expected texts show. For
// example, 123456789 mas / 3600000 = 34.2935525, which prints as "34.293552500". Every other
// column must read the same whatever the layout.
TEST(Listing, ReadsRecordLinesOfEveryLayout) {
  const RecordCase cases[] = {
      {"degrees", samples::kRecordDegrees, {true, PosStyle::degrees, false}, "34.2935524",
       "-6.6666667", true},
      {"sexagesimal", samples::kRecordSexa, {false, PosStyle::sexagesimal, false},
       "34.293552500", "-6.666666667", false},
      {"mas", samples::kRecordMas, {false, PosStyle::mas, false}, "34.293552500", "-6.666666667",
       false},
      {"mas with number", samples::kRecordMasNumber, {true, PosStyle::mas, false}, "34.293552500",
       "-6.666666667", true},
      {"x/y", samples::kRecordXY, {false, PosStyle::degrees, true}, "34.2935524", "-6.6666667",
       false},
      {"sexagesimal with number and x/y", samples::kRecordSexaNumberXY,
       {true, PosStyle::sexagesimal, true}, "34.293552500", "-6.666666667", true},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.name);
    ListingRecord rec;
    ASSERT_EQ(parse_record(c.line, c.layout, 1, &rec), 0);
    int digits = degree_decimals(c.layout.style);
    EXPECT_EQ(fixed_text(fixed_from_ratio(rec.ra.num, rec.ra.den, digits)), c.ra);
    EXPECT_EQ(fixed_text(fixed_from_ratio(rec.dec.num, rec.dec.den, digits)), c.dec);
    if (c.number) {
      EXPECT_EQ(rec.number, 12345678);
    }
    EXPECT_EQ(fixed_text(rec.sig_ra), "15");
    EXPECT_EQ(fixed_text(rec.sig_dec), "20");
    EXPECT_EQ(fixed_text(rec.mag), "12.34");
    EXPECT_EQ(fixed_text(rec.nobs), "3");
    EXPECT_EQ(fixed_text(rec.epoch), "1998.123");
    EXPECT_EQ(fixed_text(rec.pm_ra), "-12.3");
    EXPECT_EQ(fixed_text(rec.pm_dec), "4.5");
    EXPECT_EQ(fixed_text(rec.sig_pm_ra), "5.6");
    EXPECT_EQ(fixed_text(rec.sig_pm_dec), "0.7");
    EXPECT_EQ(fixed_text(rec.ncat), "5");
    // has_distance means the part after ";" is present. For x/y layouts that part fills x and y
    // instead of dist.
    ASSERT_TRUE(rec.has_distance);
    if (c.layout.xy) {
      EXPECT_EQ(fixed_text(rec.x), "-8.00");
      EXPECT_EQ(fixed_text(rec.y), "9.50");
    } else {
      EXPECT_EQ(fixed_text(rec.dist), "12.35");
    }
    // Only the mas style keeps the raw values. SPD 300000000 maps to Dec (300000000 - 324000000) /
    // 3600000 = -6.6666667°.
    if (c.layout.style == PosStyle::mas) {
      EXPECT_EQ(fixed_text(rec.ra_mas), "123456789");
      EXPECT_EQ(fixed_text(rec.spd_mas), "300000000");
    }
  }
}

// In sexagesimal, "24:00:00" reads as 360° and 0.0006 s of RA is 0.0006 * 15 / 3600 = 0.0000025°.
// A signed zero Dec reads as plain 0. In mas, SPD 0 is -90° and SPD 324000001 is 0.000000278°.
TEST(Listing, ReadsTheEdgesOfEachPositionNotation) {
  // The largest RA, the poles, and a declination of exactly 0, which vorn
  // prints with a minus sign.
  struct Case {
    std::string line;
    PosStyle style;
    const char* ra;
    const char* dec;
  } cases[] = {
      {"24:00:00.0000+90:00:00.000", PosStyle::sexagesimal, "360.000000000", "90.000000000"},
      {"00:00:00.0000-90:00:00.000", PosStyle::sexagesimal, "0.000000000", "-90.000000000"},
      {"00:00:00.0006-00:00:00.000", PosStyle::sexagesimal, "0.000002500", "0.000000000"},
      {"359.9999998+90.0000000", PosStyle::degrees, "359.9999998", "90.0000000"},
      {"000.0000024-00.0000000", PosStyle::degrees, "0.0000024", "0.0000000"},
      {"1295999999         0", PosStyle::mas, "359.999999722", "-90.000000000"},
      {"         0 324000001", PosStyle::mas, "0.000000000", "0.000000278"},
  };
  // The rest of the line is fixed to the sample star's values so only the position text varies,
  // and it ends at the catalogue count, hence no distance.
  const std::string rest = "  15  20 12.34  3 1998.123    -12.3     +4.5  5.6   .7  5";
  for (const Case& c : cases) {
    ListingRecord rec;
    ASSERT_EQ(parse_record(c.line + rest, {false, c.style, false}, 1, &rec), 0) << c.line;
    int digits = degree_decimals(c.style);
    EXPECT_EQ(fixed_text(fixed_from_ratio(rec.ra.num, rec.ra.den, digits)), c.ra) << c.line;
    EXPECT_EQ(fixed_text(fixed_from_ratio(rec.dec.num, rec.dec.den, digits)), c.dec) << c.line;
    EXPECT_FALSE(rec.has_distance);
  }
}

// A line ending after the catalogue count parses with has_distance false, even when the layout
// asks for x and y.
TEST(Listing, RecordWithoutDistanceEndsAfterTheCatalogueCount) {
  ListingRecord rec;
  ASSERT_EQ(parse_record(samples::kRecordDegreesNoDistance, {true, PosStyle::degrees, false}, 1,
                         &rec),
            0);
  EXPECT_FALSE(rec.has_distance);
  // With x/y the same line is also complete: the distance part is absent
  // whatever the flags say.
  ASSERT_EQ(parse_record(samples::kRecordDegreesNoDistance, {true, PosStyle::degrees, true}, 1,
                         &rec),
            0);
  EXPECT_FALSE(rec.has_distance);
}

TEST(Listing, RefusesDamagedRecordLinesNamingLineAndColumn) {
  const ListingLayout degrees{true, PosStyle::degrees, false};
  const ListingLayout sexa{false, PosStyle::sexagesimal, false};
  const ListingLayout mas{false, PosStyle::mas, false};
  const ListingLayout xy{false, PosStyle::degrees, true};
  const std::string rest = "  15  20 12.34  3 1998.123    -12.3     +4.5  5.6   .7  5";
  struct Case {
    std::string line;
    ListingLayout layout;
    const char* message;
  } cases[] = {
      {"034.2935524-06.6666667" + rest, degrees, "does not begin with a star number"},
      {"1234567x 034.2935524-06.6666667" + rest, degrees, "does not begin with a star number"},
      {"12345678 034.29355", degrees, "too short"},
      {"12345678 034.29x5524-06.6666667" + rest, degrees, "column 'ra'"},
      {"12345678 034.2935524 06.6666667" + rest, degrees, "column 'dec'"},
      {"02:67:10.4526-06:40:00.000" + rest, sexa, "column 'ra'"},
      {"02:17:10.4526-06:40:60.000" + rest, sexa, "column 'dec'"},
      {" 12345-789 300000000" + rest, mas, "column 'ra'"},
      {" 123456789          " + rest, mas, "column 'dec'"},
      {"12345678 034.2935524-06.6666667  15  20 12.3  3 1998.123    -12.3     +4.5  5.6   .7  5",
       degrees, "column 'mag' is not a number with 2 decimals: '12.3'"},
      {"12345678 034.2935524-06.6666667  15  20 12.34  3 1998.123    -12.3     +4.5  5.6   .7",
       degrees, "expected 10 columns"},
      {"12345678 034.2935524-06.6666667" + rest + " 7", degrees, "expected 10 columns"},
      {"12345678 034.2935524-06.6666667" + rest + " ;", degrees, "expected 10 columns"},
      {"12345678 034.2935524-06.6666667" + rest + " : 12.35", degrees, "expected 10 columns"},
      {"034.2935524-06.6666667" + rest + " ;     -8.00", xy, "x and y"},
      {"034.2935524-06.6666667" + rest + " ;     -8.00      9.5", xy, "column 'y'"},
      {"12345678 034.2935524-06.6666667  99999999999  20 12.34  3 1998.123    -12.3     +4.5"
       "  5.6   .7  5",
       degrees, "column 'sig_ra' is not a 32-bit integer"},
  };
  for (const Case& c : cases) {
    ListingRecord rec;
    // CaptureStderr must be paired with GetCapturedStderr around the call so the message is
    // collected and not printed.
    testing::internal::CaptureStderr();
    int result = parse_record(c.line, c.layout, 42, &rec);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, -1) << c.line;
    EXPECT_NE(err.find("line 42: "), std::string::npos) << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << c.line << "\n" << err;
  }
}

}  // namespace

namespace {

// Every record line of every layout, damaged one byte at a time: each is
// either read or refused with a message, never read past its end (the
// sanitizer builds watch for that).
TEST(Listing, DamagedRecordLinesAreReadOrRefusedCleanly) {
  // Each sample line has every byte replaced in turn by each damage byte, and once pos reaches the
  // end the line is shortened to half its length. A refusal must always print a message starting
  // "****vorn", and a success must never print one.
  struct Sample {
    const std::string& line;
    ListingLayout layout;
  } lines[] = {
      {samples::kRecordDegrees, {true, PosStyle::degrees, false}},
      {samples::kRecordSexa, {false, PosStyle::sexagesimal, false}},
      {samples::kRecordMasNumber, {true, PosStyle::mas, false}},
      {samples::kRecordSexaNumberXY, {true, PosStyle::sexagesimal, true}},
  };
  // '\0' puts a NUL inside the std::string, and '\xff' puts a byte outside ASCII; the others are
  // characters that the fields themselves use.
  const char damage[] = {'\0', ' ', '9', '.', '-', ';', '\xff'};
  for (const Sample& s : lines) {
    for (size_t pos = 0; pos <= s.line.size(); ++pos) {
      for (char d : damage) {
        std::string line = s.line;
        if (pos < line.size()) {
          line[pos] = d;
        } else {
          line.resize(pos / 2);  // also every cut of the line
        }
        ListingRecord rec;
        testing::internal::CaptureStderr();
        int result = parse_record(line, s.layout, 7, &rec);
        std::string err = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(result == 0 || result == -1);
        EXPECT_EQ(result == -1, err.rfind("****vorn", 0) == 0) << line << "\n" << err;
      }
    }
  }
}

}  // namespace

}  // namespace vorn
