// Reading request parameters: splitting and decoding the query string, and
// the checks of each endpoint's values.
#include "serve/params.h"

#include <gtest/gtest.h>

#include <string>

namespace vorn {

namespace {

// Each case names the first parameter expected after the split. A null name means the case checks
// only the status.
struct SplitCase {
  const char* query;
  bool ok;
  const char* first_name;   // when ok and not empty
  const char* first_value;
};

// Names compare without regard to case and are stored upper-cased ("ra" becomes "RA"). "+" decodes
// to a space, and empty pieces between "&" are skipped. A value must be valid UTF-8 without NUL or
// line-end bytes. A name with no "=" gets an empty value, but an empty name is refused.
TEST(QueryString, SplitsDecodesAndRefuses) {
  const SplitCase cases[] = {
      {"RA=10&DEC=-60&SR=0.1", true, "RA", "10"},
      {"ra=10", true, "RA", "10"},
      {"POS=12%3A30%3A00+-59", true, "POS", "12:30:00 -59"},
      {"&&RA=1&", true, "RA", "1"},
      {"FLAG", true, "FLAG", ""},
      {"", true, nullptr, nullptr},
      {"RA=1&ra=2", false, nullptr, nullptr},     // repeated, names are case-insensitive
      {"RA=%4", false, nullptr, nullptr},         // escape cut short
      {"RA=%zz", false, nullptr, nullptr},        // not hexadecimal
      {"RA=%ff", false, nullptr, nullptr},        // not UTF-8
      {"RA=%c0%80", false, nullptr, nullptr},     // overlong NUL
      {"RA=%ed%a0%80", false, nullptr, nullptr},  // surrogate
      {"RA=1%0aX", false, nullptr, nullptr},      // a line end would forge a log line
      {"RA=1%00", false, nullptr, nullptr},
      {"=5", false, nullptr, nullptr},
      {"POS=%e2%80%9c", true, "POS", "\xe2\x80\x9c"},  // UTF-8 passes the split
  };
  // Default limits, so none of these short queries reach the caps.
  RequestLimits limits;
  for (const SplitCase& c : cases) {
    ParamList params;
    std::string error;
    // 0 means accepted; any refusal must also leave a message in error.
    const int status = parse_query_string(c.query, limits, &params, &error);
    EXPECT_EQ(status == 0, c.ok) << c.query << " " << error;
    if (c.ok && c.first_name != nullptr) {
      ASSERT_FALSE(params.items.empty()) << c.query;
      EXPECT_EQ(params.items[0].name, c.first_name) << c.query;
      EXPECT_EQ(params.items[0].value, c.first_value) << c.query;
    }
    if (!c.ok) {
      EXPECT_FALSE(error.empty()) << c.query;
    }
  }
}

// One character over max_query_length is refused with -1.
TEST(QueryString, LengthAndCountAreCapped) {
  RequestLimits limits;
  ParamList params;
  std::string error;
  EXPECT_EQ(parse_query_string(std::string(limits.max_query_length + 1, 'A'), limits, &params, &error), -1);
  std::string many;
  // The loop runs max_params + 1 times, one parameter past the cap, and the message must say "more
  // than".
  for (size_t i = 0; i <= limits.max_params; ++i) many += "P" + std::to_string(i) + "=1&";
  EXPECT_EQ(parse_query_string(many, limits, &params, &error), -1);
  EXPECT_NE(error.find("more than"), std::string::npos);
}

// Accepted: an optional sign, digits with the point at either end, an optional complete exponent,
// and surrounding spaces. Refused: nan, inf, hex, a lone point or sign, two numbers, a comma, and
// 1e999, whose value overflows a double.
TEST(Decimal, OnlyPlainDecimalNumbersPass) {
  const struct {
    const char* text;
    bool ok;
    double value;
  } cases[] = {
      {"12", true, 12},    {"-0.5", true, -0.5}, {" 1e-3 ", true, 0.001}, {".5", true, 0.5},
      {"5.", true, 5},     {"+7", true, 7},      {"nan", false, 0},       {"NaN", false, 0},
      {"inf", false, 0},   {"-Infinity", false, 0}, {"0x10", false, 0},   {"1e999", false, 0},
      {"", false, 0},      {"1,5", false, 0},    {"1e", false, 0},        {"--1", false, 0},
      {".", false, 0},     {"1 2", false, 0},
  };
  for (const auto& c : cases) {
    double v = 0.0;
    // v is only compared when the text passes; after a refusal its value is not checked.
    EXPECT_EQ(parse_decimal(c.text, &v) == 0, c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
  }
}

// error_part only has to appear somewhere in the message, so the message's wording can change
// around it.
struct ConeCase {
  const char* query;
  bool ok;
  const char* error_part;  // part of the message when refused
};

// RA lies in [0, 360] and DEC in [-90, 90], both ends included. SR from 0 up to some limit below
// 1.5 passes. Unknown names are ignored. VERB must be the integer 1 to 3, so "2.0" fails. MAXREC
// must be non-negative and fit its type. FRAME is icrs, galactic or ecliptic, in any case and with
// surrounding spaces. EPOCH takes an optional J prefix and must lie in a range that excludes 10000
// and -1.
TEST(ConeRequest, ValuesAreCheckedAgainstTheirRanges) {
  const ConeCase cases[] = {
      {"RA=187.5&DEC=-59.7&SR=0.1", true, ""},
      {"RA=360&DEC=-90&SR=0", true, ""},
      {"RA=187.5&DEC=-59.7&SR=0.1&VERB=3&MAXREC=10&FORMAT=csv&FRAME=icrs", true, ""},
      {"RA=187.5&DEC=-59.7&SR=0.1&UNKNOWN=x", true, ""},
      {"DEC=-59.7&SR=0.1", false, "missing parameter RA"},
      {"RA=187.5&SR=0.1", false, "missing parameter DEC"},
      {"RA=187.5&DEC=-59.7", false, "missing parameter SR"},
      {"RA=-1&DEC=0&SR=0.1", false, "RA must lie"},
      {"RA=360.5&DEC=0&SR=0.1", false, "RA must lie"},
      {"RA=1&DEC=-90.01&SR=0.1", false, "DEC must lie"},
      {"RA=1&DEC=0&SR=-0.1", false, "SR must lie"},
      {"RA=1&DEC=0&SR=1.5", false, "SR must lie"},
      {"RA=inf&DEC=0&SR=0.1", false, "RA is not"},
      {"RA=1&DEC=0&SR=0.1&VERB=4", false, "VERB"},
      {"RA=1&DEC=0&SR=0.1&VERB=2.0", false, "VERB"},
      {"RA=1&DEC=0&SR=0.1&MAXREC=-1", false, "MAXREC"},
      {"RA=1&DEC=0&SR=0.1&MAXREC=99999999999999999999", false, "MAXREC"},
      {"RA=1&DEC=0&SR=0.1&FORMAT=html", false, "FORMAT"},
      {"RA=1&DEC=0&SR=0.1&FRAME=galactic", true, ""},
      {"RA=1&DEC=0&SR=0.1&FRAME=+Ecliptic+", true, ""},
      {"RA=1&DEC=0&SR=0.1&FRAME=supergalactic", false, "FRAME"},
      {"RA=1&DEC=0&SR=0.1&FRAME=", false, "FRAME"},
      {"RA=1&DEC=0&SR=0.1&EPOCH=2000", true, ""},
      {"RA=1&DEC=0&SR=0.1&EPOCH=J2016.5", true, ""},
      {"RA=1&DEC=0&SR=0.1&EPOCH=B1950", false, "EPOCH"},
      {"RA=1&DEC=0&SR=0.1&EPOCH=10000", false, "EPOCH"},
      {"RA=1&DEC=0&SR=0.1&EPOCH=-1", false, "EPOCH"},
      {"RA=1&DEC=0&SR=0.1&EPOCH=", false, "EPOCH"},
  };
  RequestLimits limits;
  for (const ConeCase& c : cases) {
    ParamList params;
    std::string error;
    // The split has to succeed first, so every refusal here comes from read_cone_request.
    ASSERT_EQ(parse_query_string(c.query, limits, &params, &error), 0) << c.query;
    ServeRequest rq;
    const int status = read_cone_request(params, limits, &rq, &error);
    EXPECT_EQ(status == 0, c.ok) << c.query << ": " << error;
    if (!c.ok) {
      EXPECT_NE(error.find(c.error_part), std::string::npos) << c.query << ": " << error;
    }
  }
}

// The expected centres are the frame's reference points: galactic (0, 0), galactic pole (0, 90),
// and ecliptic pole (0, 90) given in ICRS.
TEST(ConeRequest, EpochAndFrameAreReadAsTheCommandLineReadsThem) {
  // The galactic centre and north pole (IAU 1958, in FK5 J2000) and the
  // ecliptic pole of J2000; ICRS stays as given.
  const struct {
    const char* query;
    bool at_epoch;
    // Thousandths of a year: 2016 is 2016000, and 2016.0004 rounds to 2016000 too.
    int32_t epoch;
    double ra, dec;
  } cases[] = {
      {"RA=0&DEC=0&SR=0.1&FRAME=galactic", false, 0, 266.40499, -28.93617},
      {"RA=0&DEC=90&SR=0.1&FRAME=GALACTIC&EPOCH=2016", true, 2016000, 192.85948, 27.12825},
      {"RA=0&DEC=90&SR=0.1&FRAME=ecliptic", false, 0, 270.0, 66.56071},
      {"RA=187.5&DEC=-59.7&SR=0.1&FRAME=icrs&EPOCH=j1991.25", true, 1991250, 187.5, -59.7},
      {"RA=187.5&DEC=-59.7&SR=0.1&EPOCH=2016.0004", true, 2016000, 187.5, -59.7},
  };
  RequestLimits limits;
  for (const auto& c : cases) {
    ParamList params;
    std::string error;
    ASSERT_EQ(parse_query_string(c.query, limits, &params, &error), 0) << c.query;
    ServeRequest rq;
    ASSERT_EQ(read_cone_request(params, limits, &rq, &error), 0) << c.query << ": " << error;
    // Converts the centre from its frame to ICRS. Afterwards rq.frame reads ICRS whatever was
    // asked.
    centre_to_icrs(&rq);
    // at_epoch is set only when EPOCH was given, whatever the frame.
    EXPECT_EQ(rq.at_epoch, c.at_epoch) << c.query;
    EXPECT_EQ(rq.epoch, c.epoch) << c.query;
    // A tolerance of 2e-4 degrees is enough to compare with reference values given to five
    // decimals.
    EXPECT_NEAR(rq.ra_deg, c.ra, 2e-4) << c.query;
    EXPECT_NEAR(rq.dec_deg, c.dec, 2e-4) << c.query;
    EXPECT_EQ(rq.frame, SkyFrame::kIcrs) << c.query;
  }
}

// An absent MAXREC takes the cap, and a larger one is cut to it. MAXREC=0 keeps zero and asks only
// for columns. SR=0 also asks only for columns but keeps the cap. RA 360 is stored as 0.
TEST(ConeRequest, MaxrecIsHeldToTheCapAndZeroAsksForColumnsOnly) {
  RequestLimits limits;
  limits.max_records = 50;
  const struct {
    const char* query;
    int32_t max_records;
    bool metadata_only;
    double ra;
  } cases[] = {
      {"RA=360&DEC=0&SR=0.1", 50, false, 0.0},
      {"RA=1&DEC=0&SR=0.1&MAXREC=7", 7, false, 1.0},
      {"RA=1&DEC=0&SR=0.1&MAXREC=500", 50, false, 1.0},
      {"RA=1&DEC=0&SR=0.1&MAXREC=0", 0, true, 1.0},
      {"RA=1&DEC=0&SR=0", 50, true, 1.0},
  };
  for (const auto& c : cases) {
    ParamList params;
    std::string error;
    ServeRequest rq;
    ASSERT_EQ(parse_query_string(c.query, limits, &params, &error), 0);
    ASSERT_EQ(read_cone_request(params, limits, &rq, &error), 0) << c.query << error;
    EXPECT_EQ(rq.max_records, c.max_records) << c.query;
    EXPECT_EQ(rq.metadata_only, c.metadata_only) << c.query;
    EXPECT_DOUBLE_EQ(rq.ra_deg, c.ra) << c.query;
  }
}

// ID 0 and 27425434 lie outside the star numbers. A range needs the form low-high with low ≤ high,
// so a single number or a negative start is refused there. A zone must be positive and no more
// than some limit below 170, and a missing Z is refused.
TEST(NumberAndZoneRequests, RangesAndZonesAreChecked) {
  const struct {
    const char* query;
    int kind;  // 0 star, 1 range, 2 zone
    bool ok;
    int32_t first, last;
  } cases[] = {
      {"ID=12345", 0, true, 12345, 12345},
      {"ID=0", 0, false, 0, 0},
      {"ID=27425434", 0, false, 0, 0},
      {"ID=12a", 0, false, 0, 0},
      {"ID=100-200", 1, true, 100, 200},
      {"ID=200-100", 1, false, 0, 0},
      {"ID=100", 1, false, 0, 0},
      {"ID=-5-10", 1, false, 0, 0},
      {"Z=12", 2, true, 12, 0},
      {"Z=0", 2, false, 0, 0},
      {"Z=170", 2, false, 0, 0},
      {"", 2, false, 0, 0},
  };
  RequestLimits limits;
  for (const auto& c : cases) {
    ParamList params;
    std::string error;
    ServeRequest rq;
    ASSERT_EQ(parse_query_string(c.query, limits, &params, &error), 0);
    // Kind 2 goes to the zone reader; kinds 0 and 1 share read_number_request, whose flag says
    // whether a range is expected.
    int status = c.kind == 2 ? read_zone_request(params, limits, &rq, &error)
                             : read_number_request(params, c.kind == 1, limits, &rq, &error);
    EXPECT_EQ(status == 0, c.ok) << c.query << ": " << error;
    if (c.ok && c.kind < 2) {
      EXPECT_EQ(rq.first, c.first) << c.query;
      EXPECT_EQ(rq.last, c.last) << c.query;
    }
    if (c.ok && c.kind == 2) {
      // The zone is compared with the case's first column, which zone cases use for the zone
      // number.
      EXPECT_EQ(rq.zone, c.first) << c.query;
    }
  }
}

// POS takes decimal degrees, colon sexagesimal or h/m/s and d/m forms. RA and DEC may stand in for
// it. R and BOX exclude each other, R=61 is too large and BOX must be positive. SORT is one letter
// with an optional minus, taken from a set that excludes z. MAGMIN may not exceed MAGMAX, and
// script-like or shell-like text in POS is refused.
TEST(PageRequest, PositionTextShapeAndNarrowing) {
  const struct {
    const char* query;
    bool ok;
  } cases[] = {
      {"POS=187.5+-59.7", true},
      {"POS=12%3A30%3A00+-59%3A42%3A00&R=3", true},
      {"POS=12h30m00s+-59d42m", true},
      {"RA=187.5&DEC=-59.7&BOX=10,6&SORT=-m&MAGMIN=10&MAGMAX=14", true},
      {"POS=187.5+-59.7&R=3&BOX=3", false},
      {"POS=%3Cscript%3E", false},
      {"POS=1;rm", false},
      {"POS=", false},
      {"POS=187.5+-59.7&R=61", false},
      {"POS=187.5+-59.7&BOX=0", false},
      {"POS=187.5+-59.7&SORT=z", false},
      {"POS=187.5+-59.7&SORT=mm", false},
      {"POS=187.5+-59.7&MAGMIN=14&MAGMAX=10", false},
  };
  RequestLimits limits;
  for (const auto& c : cases) {
    ParamList params;
    std::string error;
    ServeRequest rq;
    // Every query splits cleanly, so each refusal comes from read_page_request.
    ASSERT_EQ(parse_query_string(c.query, limits, &params, &error), 0) << c.query;
    EXPECT_EQ(read_page_request(params, limits, &rq, &error) == 0, c.ok) << c.query << ": " << error;
  }
}

}  // namespace

}  // namespace vorn
