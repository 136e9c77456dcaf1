// vorn-table run as a user runs it: a listing on standard input, a table on
// standard output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/tool_run.h"
#include "tools/listing_samples.h"

namespace vorn {

namespace {

using samples::lines;

// Runs the built vorn-table with the given arguments, feeding input on standard input.
RunResult run_table(std::vector<std::string> args, const std::string& input) {
  return run_tool("vorn-table", std::move(args), input);
}

// These are the ten columns between the position and the last ones, in the order every layout
// prints them. kValues holds the cells the shared sample records give them, so each expected row
// reuses both strings.
const std::string kNames =
    "sig_ra,sig_dec,mag,nobs,epoch,pm_ra,pm_dec,sig_pm_ra,sig_pm_dec,ncat";
const std::string kValues = "15,20,12.34,3,1998.123,-12.3,4.5,5.6,0.7,5";

// Each case feeds one target and compares the whole output. The header line picks the layout:
// number appears only when the listing carries numbers, and the last columns are dist or x,y.
// --original (or -o) adds the listing's own notation (ra_hms, dec_dms or ra_mas, spd_mas), but a
// degrees listing gains nothing. Sexagesimal and mas positions come out with nine decimals, degree
// positions with seven. A record without distance leaves its last cell empty, and one without x/y
// leaves both empty.
TEST(Table, WritesEveryLayoutWithItsExactValues) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    std::string csv;
  } cases[] = {
      {"degrees with number",
       {},
       lines({"#Center: 10 -30", samples::kHeaderDegrees, samples::kRecordDegrees,
              "#--- 1 matches (7 tested)"}),
       lines({"target_kind,target,number,ra,dec," + kNames + ",dist",
              "center,10 -30,12345678,34.2935524,-6.6666667," + kValues + ",12.35"})},
      {"sexagesimal, original notation kept",
       {"--original"},
       lines({"#Center: 2:17:10 -6:40", samples::kHeaderSexa, samples::kRecordSexa}),
       lines({"target_kind,target,ra,dec,ra_hms,dec_dms," + kNames + ",dist",
              "center,2:17:10 -6:40,34.293552500,-6.666666667,02:17:10.4526,-06:40:00.000," +
                  kValues + ",12.35"})},
      {"sexagesimal",
       {},
       lines({"#Center: 2:17:10 -6:40", samples::kHeaderSexa, samples::kRecordSexa}),
       lines({"target_kind,target,ra,dec," + kNames + ",dist",
              "center,2:17:10 -6:40,34.293552500,-6.666666667," + kValues + ",12.35"})},
      {"mas with number, original notation kept",
       {"-o"},
       lines({"#Center: 34.29 -6.67", samples::kHeaderMasNumber, samples::kRecordMasNumber}),
       lines({"target_kind,target,number,ra,dec,ra_mas,spd_mas," + kNames + ",dist",
              "center,34.29 -6.67,12345678,34.293552500,-6.666666667,123456789,300000000," +
                  kValues + ",12.35"})},
      {"degrees given no copy of the notation",
       {"--original"},
       lines({"#Center: 10 -30", samples::kHeaderXY, samples::kRecordXY}),
       lines({"target_kind,target,ra,dec," + kNames + ",x,y",
              "center,10 -30,34.2935524,-6.6666667," + kValues + ",-8.00,9.50"})},
      {"number target without distance",
       {},
       lines({"#VORN 12345678", samples::kHeaderDegrees, samples::kRecordDegreesNoDistance}),
       lines({"target_kind,target,number,ra,dec," + kNames + ",dist",
              "number,12345678,12345678,34.2935524,-6.6666667," + kValues + ","})},
      {"x/y layout without distance",
       {},
       lines({"#VORN Zone 12", samples::kHeaderSexaNumberXY,
              "12345678 02:17:10.4526-06:40:00.000  15  20 12.34  3 1998.123    -12.3     +4.5"
              "  5.6   .7  5"}),
       lines({"target_kind,target,number,ra,dec," + kNames + ",x,y",
              "zone,12,12345678,34.293552500,-6.666666667," + kValues + ",,"})},
  };
  // SCOPED_TRACE tags every failure with the case name. Each case needs an empty standard error as
  // well as the exact table.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult r = run_table(c.args, c.input);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, c.csv);
  }
}

// Two targets of an interactive run with comments and trace lines between them.
const std::string kTwoTargets = lines({
    "# first the cluster",
    "----Give Center: #Center: 10 -30",
    samples::kHeaderDegrees,
    "#....vorn_center(10.00000, -30.00000) maxrad=0.12500, limits_10mas:",
    samples::kRecordDegrees,
    "#--- 1 matches (120 tested)",
    "----Give Center: -- a <note> & more",
    "----Give Center: #Center: 12,30 -45",
    samples::kHeaderDegrees,
    "12345679 000.0000024-00.0000000  15  20 -0.50  3     .123      +.0      -.7   .0   .7 33 ;"
    "      0.01",
    "#+++Truncated to 1 out of 2 matches (9 tested)",
    "----Give Center: ",
});

TEST(Table, SeveralTargetsMakeOneTableAndCommentsAreDroppedUnlessAsked) {
  RunResult plain = run_table({}, kTwoTargets);
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.out,
            lines({"target_kind,target,number,ra,dec," + kNames + ",dist",
                   "center,10 -30,12345678,34.2935524,-6.6666667," + kValues + ",12.35",
                   "center,\"12,30 -45\",12345679,0.0000024,0.0000000,15,20,-0.50,3,0.123,0.0,"
                   "-0.7,0.0,0.7,33,0.01"}));

  // Kept, each line stands where it stood; those that do not begin with "#" get "# ".
  RunResult kept = run_table({"--comments"}, kTwoTargets);
  ASSERT_EQ(kept.status, 0) << kept.err;
  // Even when kept, the repeated column header, the prompt lines that name a target and the empty
  // last prompt still vanish. The note loses its prompt before it gets its "# ", and the CSV
  // header stands where the first listing header stood.
  EXPECT_EQ(kept.out,
            lines({"# first the cluster", "target_kind,target,number,ra,dec," + kNames + ",dist",
                   "#....vorn_center(10.00000, -30.00000) maxrad=0.12500, limits_10mas:",
                   "center,10 -30,12345678,34.2935524,-6.6666667," + kValues + ",12.35",
                   "#--- 1 matches (120 tested)", "# -- a <note> & more",
                   "center,\"12,30 -45\",12345679,0.0000024,0.0000000,15,20,-0.50,3,0.123,0.0,"
                   "-0.7,0.0,0.7,33,0.01",
                   "#+++Truncated to 1 out of 2 matches (9 tested)"}));
}

// The target "10<tab>-30" comes out as "10 -30": a tab inside a cell is written as a space, so
// every tab in the output separates cells.
TEST(Table, TsvSeparatesByTabsAndKeepsTabsOutOfCells) {
  RunResult r = run_table({"--format", "tsv"},
                          lines({"#Center: 10\t-30", samples::kHeaderXY, samples::kRecordXY}));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, lines({"target_kind\ttarget\tra\tdec\tsig_ra\tsig_dec\tmag\tnobs\tepoch\tpm_ra"
                          "\tpm_dec\tsig_pm_ra\tsig_pm_dec\tncat\tx\ty",
                          "center\t10 -30\t34.2935524\t-6.6666667\t15\t20\t12.34\t3\t1998.123\t"
                          "-12.3\t4.5\t5.6\t0.7\t5\t-8.00\t9.50"}));
}

// A cell is quoted when it holds a comma, a double quote or a trailing blank, and inner quotes are
// doubled: 10 -30 "west" becomes "10 -30 ""west""". The search includes the next cell's start, so
// a cell cut short or running on fails.
TEST(Table, CsvQuotesTargetsThatHoldSeparatorsQuotesOrEdgeBlanks) {
  struct Case {
    const char* target;
    const char* cell;
  } cases[] = {
      {"10 -30", "10 -30"},
      {"10,-30", "\"10,-30\""},
      {"10 -30 \"west\"", "\"10 -30 \"\"west\"\"\""},
      {"10 -30 ", "\"10 -30 \""},
  };
  for (const Case& c : cases) {
    RunResult r = run_table({}, lines({std::string("#Center: ") + c.target,
                                       samples::kHeaderXY, samples::kRecordXY}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(std::string("\ncenter,") + c.cell + ",34.2935524,"), std::string::npos)
        << r.out;
  }
}

// Each FIELD's precision matches the decimals its cells carry: 7 for ra, 1 for pm_ra and 2 for
// dist. A comment line becomes an INFO comment element with its text escaped. A summary line
// becomes an INFO summary whose content names the target it closes.
TEST(Table, VotableDescribesColumnsAndKeepsMetadataInInfoElements) {
  RunResult r = run_table({"--format=votable", "--comments"}, kTwoTargets);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string& v = r.out;
  EXPECT_EQ(v.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VOTABLE version=\"1.4\"", 0), 0u);
  const char* fields[] = {
      "<FIELD name=\"number\" ID=\"number\" datatype=\"int\" ucd=\"meta.id;meta.main\">",
      "<FIELD name=\"ra\" ID=\"ra\" datatype=\"double\" unit=\"deg\" ucd=\"pos.eq.ra;meta.main\" "
      "precision=\"7\" ref=\"icrs\">",
      "<FIELD name=\"pm_ra\" ID=\"pm_ra\" datatype=\"double\" unit=\"mas/yr\" "
      "ucd=\"pos.pm;pos.eq.ra\" precision=\"1\">",
      "<FIELD name=\"dist\" ID=\"dist\" datatype=\"double\" unit=\"arcsec\" "
      "ucd=\"pos.angDistance\" precision=\"2\">",
  };
  for (const char* field : fields) EXPECT_NE(v.find(field), std::string::npos) << field;
  EXPECT_NE(v.find("<TR><TD>center</TD><TD>10 -30</TD><TD>12345678</TD><TD>34.2935524</TD>"
                   "<TD>-6.6666667</TD><TD>15</TD><TD>20</TD><TD>12.34</TD><TD>3</TD>"
                   "<TD>1998.123</TD><TD>-12.3</TD><TD>4.5</TD><TD>5.6</TD><TD>0.7</TD>"
                   "<TD>5</TD><TD>12.35</TD></TR>"),
            std::string::npos)
      << v;
  EXPECT_NE(v.find("<INFO name=\"comment\" value=\"-- a &lt;note&gt; &amp; more\"/>"),
            std::string::npos)
      << v;
  EXPECT_NE(v.find("<INFO name=\"summary\" value=\"#--- 1 matches (120 tested)\">center 10 -30"
                   "</INFO>"),
            std::string::npos)
      << v;
  // The comment that opened the listing comes after </DATA> rather than where it stood, and the
  // document ends with an INFO element just before the table closes.
  EXPECT_LT(v.find("</DATA>"), v.find("<INFO name=\"comment\" value=\"# first the cluster\"/>"));
  EXPECT_TRUE(v.ends_with("</INFO>\n  </TABLE>\n </RESOURCE>\n</VOTABLE>\n")) << v;
}

// The first target holds a control byte, a byte that begins no UTF-8 sequence, a valid two-byte
// character and XML specials. The second target's record stops after the ten columns, so its x and
// y are missing.
TEST(Table, VotableStaysWellFormedWhateverBytesTheTargetHolds) {
  RunResult r = run_table({"-f", "votable"},
                          lines({"#Center: 10\x01 -30 \xff\xc3\xa9 <&>", samples::kHeaderXY,
                                 samples::kRecordXY, "#Center: 11 -30", samples::kHeaderXY,
                                 "034.2935524-06.6666667  15  20 12.34  3 1998.123    -12.3"
                                 "     +4.5  5.6   .7  5"}));
  ASSERT_EQ(r.status, 0) << r.err;
  // A control character and a byte that starts no UTF-8 sequence become
  // U+FFFD; valid UTF-8 (here an e with acute accent) passes.
  EXPECT_NE(r.out.find("<TD>10\xef\xbf\xbd -30 \xef\xbf\xbd\xc3\xa9 &lt;&amp;&gt;</TD>"),
            std::string::npos)
      << r.out;
  // A record without x/y leaves both cells empty.
  EXPECT_NE(r.out.find("<TD>5</TD><TD/><TD/></TR>"), std::string::npos) << r.out;
}

// Faults in the input give status 2 and name the line, counting from 1 over every line including
// comments; option faults give status 1. A second header of another layout is refused at its own
// line and names the first header's line. Empty input and input of comments only meet the same
// refusal.
TEST(Table, BadInputIsRefusedWithTheLineNumber) {
  expect_refusals("vorn-table", {
      {"record before header", {}, lines({"#Center: 10 -30", samples::kRecordDegrees}), 2,
       "****vorn-table: line 2: a record line before any column header line\n"},
      {"damaged record",
       {},
       lines({"#Center: 10 -30", samples::kHeaderDegrees, samples::kRecordDegrees,
              "12345678 034.2935524-06.6666667  15  20 12.34  3 1998.123"}),
       2, "****vorn-table: line 4: expected 10 columns after the position"},
      {"layout changes",
       {},
       lines({"#Center: 0 -1", samples::kHeaderDegrees, samples::kRecordDegrees, "#Center: 1 -1",
              samples::kHeaderSexa}),
       2, "****vorn-table: line 5: the column layout differs from that of line 2"},
      {"header of no layout",
       {},
       lines({"#Center: 0 -1", "#1VORN RA (ICRS) Dec VOmag", samples::kRecordDegrees}), 2,
       "****vorn-table: line 2: a column header line of no layout vorn prints\n"},
      {"no header", {}, lines({"# nothing found"}), 2,
       "****vorn-table: the input holds no column header line of a vorn listing\n"},
      {"empty input", {}, "", 2,
       "****vorn-table: the input holds no column header line of a vorn listing\n"},
      {"unknown format", {"--format", "xls"}, "", 1,
       "****vorn-table: unknown format 'xls' (csv, tsv or votable)\n"},
      {"format without value", {"--format"}, "", 1,
       "****vorn-table: option needs a value: --format\nUsage: vorn-table"},
      {"unknown option", {"--colour"}, "", 1, "****vorn-table: unknown option: --colour\nUsage:"},
      {"value given to a switch", {"--comments=yes"}, "", 1,
       "****vorn-table: option takes no value: --comments=yes\n"},
      {"bare argument", {"listing.txt"}, "", 1,
       "****vorn-table: unexpected argument: listing.txt\n"},
  });
}

// Help goes to standard output with status 0 and nothing on standard error. Each option must
// appear, with its value placeholder where it takes one.
TEST(Table, HelpListsEveryOptionOnStandardOutput) {
  RunResult r = run_table({"--help"}, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  for (const char* option : {"--format csv|tsv|votable", "--comments", "--original", "--add-frame FRAME", "--help"}) {
    EXPECT_NE(r.out.find(option), std::string::npos) << option;
  }
}

}  // namespace

}  // namespace vorn
