// The answer writers: what a VOTable, a CSV table and a text listing say
// of a set of records, and what an error document holds.
#include "serve/answer.h"

#include <gtest/gtest.h>

#include <string>

#include "output/format.h"

namespace vorn {

namespace {

// Builds a record with fixed measurement fields, so only the number, position and distance vary
// between tests. The zone follows from SPD in steps of 1800000 mas: 109123474 / 1800000 = 60, plus
// 1, gives zone 61. x and y are left unprojected.
StarRecord star(int32_t number, int32_t ra_mas, int32_t spd_mas, int32_t dist_mas) {
  StarRecord s{};
  s.zone = static_cast<int16_t>(spd_mas / 1800000 + 1);
  s.number = number;
  s.ra = ra_mas;
  s.spd = spd_mas;
  s.sig_ra = 61;
  s.sig_dec = 79;
  s.mag = 1338;
  s.nobs = 2;
  s.epoch = 1999472;
  s.pm_ra = 107;
  s.pm_dec = -22;
  s.pm_total = -1;
  s.sig_pm_ra = 90;
  s.sig_pm_dec = 136;
  s.ncat = 7;
  s.dist = dist_mas;
  s.x = kNotProjected;
  s.y = kNotProjected;
  return s;
}

// A cone at (187.5, -59.7) with a limit of 2 records. That limit matches the two records the
// VOTable test writes.
ServeRequest cone(int verb) {
  ServeRequest rq;
  rq.kind = RequestKind::cone;
  rq.ra_deg = 187.5;
  rq.dec_deg = -59.7;
  rq.radius_deg = 0.02;
  rq.verb = verb;
  rq.max_records = 2;
  return rq;
}

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  // Searching again from at + 1 counts overlapping occurrences too.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(VoTableAnswer, ColumnsFollowVerbAndTheOverflowFlagFollowsTruncation) {
  QueryAnswer answer;
  // RA 674970732 mas / 3600000 = 187.49187°. SPD 109123474 mas = 30.3120761°, and Dec is SPD minus
  // 90°, so -59.687923889.
  answer.records = {star(5828183, 674970732, 109123474, 62600), star(5828184, 674974980, 109052211, 51110)};
  answer.matches = 3;
  answer.tested = 59;
  const struct {
    int verb;
    size_t fields;
    bool truncated;
  } cases[] = {{1, 3, false}, {2, 14, false}, {3, 16, true}};
  for (const auto& c : cases) {
    answer.truncated = c.truncated;
    std::string out;
    write_votable(out, cone(c.verb), answer);
    EXPECT_EQ(count(out, "<FIELD "), c.fields) << c.verb;
    EXPECT_EQ(count(out, "<TR>"), 2u);
    // Each of the 2 rows holds one cell per field.
    EXPECT_EQ(count(out, "<TD>"), 2 * c.fields);
    EXPECT_NE(out.find(c.truncated ? "value=\"OVERFLOW\"" : "value=\"OK\""), std::string::npos);
    // Whatever the verb, exactly one column carries each of the main identifier, RA and Dec UCDs.
    for (const char* ucd : {"ucd=\"ID_MAIN\"", "ucd=\"POS_EQ_RA_MAIN\"", "ucd=\"POS_EQ_DEC_MAIN\""}) {
      EXPECT_EQ(count(out, ucd), 1u) << ucd;
    }
    // RA 674970732 mas and SPD 109123474 mas, in degrees with nine decimals.
    EXPECT_NE(out.find("<TD>5828183</TD><TD>187.491870000</TD><TD>-59.687923889</TD>"), std::string::npos) << out;
  }
}

TEST(VoTableAnswer, ErrorMessageIsEscapedInBothInfos) {
  std::string out;
  // The message holds every character that needs escaping: <, >, & and ".
  write_votable_error(out, "bad <value> & \"quote\"");
  EXPECT_NE(out.find("<INFO name=\"QUERY_STATUS\" value=\"ERROR\">bad &lt;value&gt; &amp; &quot;quote&quot;</INFO>"),
            std::string::npos)
      << out;
  // The message appears twice: as element text and as an attribute value, and both copies must be
  // escaped.
  EXPECT_NE(out.find("<INFO name=\"Error\" value=\"bad &lt;value&gt; &amp; &quot;quote&quot;\"/>"), std::string::npos)
      << out;
  // An error document carries no table at all.
  EXPECT_EQ(out.find("<TABLE"), std::string::npos);
}

TEST(CsvAnswer, ANumberAnswerLeavesTheDistanceEmpty) {
  ServeRequest rq;
  rq.kind = RequestKind::number;
  rq.first = rq.last = 5828183;
  rq.verb = 2;
  QueryAnswer answer;
  // A distance of -1 means none, which prints as an empty last field.
  answer.records = {star(5828183, 674970732, 109123474, -1)};
  std::string out;
  write_csv(out, rq, answer);
  // The scaled integers print as decimals: mag 1338 as 13.38, epoch 1999472 as 1999.472, pm 107 as
  // 10.7, sig_pm 90 as 9.0. Lines end in CRLF.
  EXPECT_EQ(out,
            "number,ra,dec,sig_ra,sig_dec,mag,nobs,epoch,pm_ra,pm_dec,sig_pm_ra,sig_pm_dec,ncat,dist\r\n"
            "5828183,187.491870000,-59.687923889,61,79,13.38,2,1999.472,10.7,-2.2,9.0,13.6,7,\r\n");
}

TEST(TextAnswer, IsTheListingOfTheTarget) {
  QueryAnswer answer;
  answer.records = {star(5828183, 674970732, 109123474, 62600)};
  answer.matches = 2;
  answer.tested = 59;
  answer.truncated = true;
  ServeRequest rq = cone(2);
  // With max_records 1 and 2 matches, the footer reports "1 out of 2".
  rq.max_records = 1;
  std::string out;
  write_text(out, rq, answer);
  // The listing reuses the command-line edit_header and edit_record with the number and epoch
  // columns, so it must match them character for character.
  const std::string expected = std::string("#Center: 187.5000000 -59.7000000\n") + edit_header(kEditNumber | kEditEpoch) +
                               "\n" + edit_record(answer.records[0], kEditNumber | kEditEpoch) +
                               "\n#+++Truncated to 1 out of 2 matches (59 tested)\n";
  EXPECT_EQ(out, expected);
}

}  // namespace

}  // namespace vorn
