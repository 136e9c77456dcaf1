// Reading one record line. The number column and the two position columns
// have fixed widths; every column after them begins with at least one
// blank, so the rest of the line is read as blank-separated values, which
// also accepts a column that a large value has widened.
#include <string>

#include "tools/table/columns.h"
#include "tools/table/listing.h"

namespace vorn {

namespace {

// 3600 seconds of arc, each of 1000 mas, make one degree; this is the denominator of positions
// read in mas or in sexagesimal Dec.
constexpr int64_t kMasPerDegree = 3600000;
// 0.1 ms of time is the step of a sexagesimal RA: 2400000 of them make a degree.
constexpr int64_t kRaTimeStepsPerDegree = 2400000;
constexpr int64_t kDecimalDegreeSteps = 10000000;  // 7 decimals
constexpr int64_t kSpdOfEquator = 324000000;       // 90 degrees in mas
// The upper bound for values that must fit a VOTable int; the lower bound used with it is
// -kInt32Max - 1.
constexpr int64_t kInt32Max = 2147483647;

// The columns after the position, in the order of the line.
constexpr ColumnId kValueColumns[] = {kColSigRa,  kColSigDec,  kColMag,      kColNobs,
                                      kColEpoch,  kColPmRa,    kColPmDec,    kColSigPmRa,
                                      kColSigPmDec, kColNcat};
// The number of value columns, 10, which is also the token count of a record line that has no ";
// distance" part.
constexpr int kValueCount = sizeof kValueColumns / sizeof kValueColumns[0];

// Maps each column that parse_value can be asked to fill (the ten value columns, the distance, x
// and y) to its field in the record; other columns give nullptr.
Fixed* value_field(ListingRecord* rec, ColumnId id) {
  switch (id) {
    case kColSigRa:
      return &rec->sig_ra;
    case kColSigDec:
      return &rec->sig_dec;
    case kColMag:
      return &rec->mag;
    case kColNobs:
      return &rec->nobs;
    case kColEpoch:
      return &rec->epoch;
    case kColPmRa:
      return &rec->pm_ra;
    case kColPmDec:
      return &rec->pm_dec;
    case kColSigPmRa:
      return &rec->sig_pm_ra;
    case kColSigPmDec:
      return &rec->sig_pm_dec;
    case kColNcat:
      return &rec->ncat;
    case kColDist:
      return &rec->dist;
    case kColX:
      return &rec->x;
    case kColY:
      return &rec->y;
    default:
      return nullptr;
  }
}

// True when text has the pattern's length and, position by position, a
// digit where the pattern has 'd', a sign where it has 's', and the
// pattern's own character elsewhere.
bool fits(std::string_view text, std::string_view pattern) {
  // A field of another length fails at once, so a widened or shortened position field is refused
  // rather than read at the wrong offsets.
  if (text.size() != pattern.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    switch (pattern[i]) {
      case 'd':
        if (c < '0' || c > '9') return false;
        break;
      case 's':
        if (c != '+' && c != '-') return false;
        break;
      default:
        if (c != pattern[i]) return false;
    }
  }
  return true;
}

// Expects only digits in the range, as fits has already checked; for example
// digits_at("012.3456789", 4, 7) is 3456789.
int64_t digits_at(std::string_view text, size_t pos, size_t count) {
  int64_t value = 0;
  for (size_t i = pos; i < pos + count; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

// Only '-' negates; fits has made sure the character is '+' or '-'.
int64_t sign_of(char c) { return c == '-' ? -1 : 1; }

// A right-justified unsigned integer: blanks, then at least one digit.
int parse_justified(std::string_view text, int64_t* value) {
  // Leading blanks are skipped; a field of only blanks (or an empty one) fails.
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return -1;
  return parse_digits(text.substr(first), value);
}

int parse_ra(std::string_view text, PosStyle style, ListingRecord* rec) {
  switch (style) {
    case PosStyle::degrees:
      // Three integer digits and seven decimals with no sign. For example "123.4567890" gives 123
      // * 10000000 + 4567890 = 1234567890 over 10000000, that is 123.456789 degrees.
      if (!fits(text, "ddd.ddddddd")) return -1;
      rec->ra = {digits_at(text, 0, 3) * kDecimalDegreeSteps + digits_at(text, 4, 7),
                 kDecimalDegreeSteps};
      return 0;
    case PosStyle::sexagesimal: {
      // Hours, minutes and seconds with four decimals of a second. For example "12:34:56.7890"
      // gives ((12 * 60 + 34) * 60 + 56) * 10000 + 7890 = 452967890 steps, which is about 188.737
      // degrees over 2400000.
      if (!fits(text, "dd:dd:dd.dddd")) return -1;
      int64_t minutes = digits_at(text, 3, 2);
      int64_t seconds = digits_at(text, 6, 2);
      if (minutes >= 60 || seconds >= 60) return -1;
      int64_t steps = ((digits_at(text, 0, 2) * 60 + minutes) * 60 + seconds) * 10000 +
                      digits_at(text, 9, 4);
      rec->ra = {steps, kRaTimeStepsPerDegree};
      return 0;
    }
    case PosStyle::mas: {
      int64_t mas = 0;
      // The whole field is an unsigned integer in mas. The raw integer is also kept for the column
      // that shows vorn's own notation.
      if (parse_justified(text, &mas) != 0 || mas > kInt32Max) return -1;
      rec->ra = {mas, kMasPerDegree};
      rec->ra_mas = {mas, 0};
      return 0;
    }
  }
  return -1;
}

int parse_dec(std::string_view text, PosStyle style, ListingRecord* rec) {
  switch (style) {
    case PosStyle::degrees:
      // The sign applies to the whole magnitude, so "-00.5000000" gives -5000000 over 10000000,
      // that is -0.5 degrees.
      if (!fits(text, "sdd.ddddddd")) return -1;
      rec->dec = {sign_of(text[0]) * (digits_at(text, 1, 2) * kDecimalDegreeSteps +
                                      digits_at(text, 4, 7)),
                  kDecimalDegreeSteps};
      return 0;
    case PosStyle::sexagesimal: {
      // Degrees, minutes and seconds with three decimals, counted in mas. For example
      // "-30:15:00.500" gives -(((30 * 60 + 15) * 60 + 0) * 1000 + 500) = -108900500 mas.
      if (!fits(text, "sdd:dd:dd.ddd")) return -1;
      int64_t minutes = digits_at(text, 4, 2);
      int64_t seconds = digits_at(text, 7, 2);
      if (minutes >= 60 || seconds >= 60) return -1;
      int64_t mas = ((digits_at(text, 1, 2) * 60 + minutes) * 60 + seconds) * 1000 +
                    digits_at(text, 10, 3);
      rec->dec = {sign_of(text[0]) * mas, kMasPerDegree};
      return 0;
    }
    case PosStyle::mas: {
      int64_t spd = 0;
      if (parse_justified(text, &spd) != 0 || spd > kInt32Max) return -1;
      // In the mas style the second field is the south polar distance, so Dec is that distance
      // less 90 degrees: a distance of 0 gives -90 degrees and 324000000 gives 0.
      rec->dec = {spd - kSpdOfEquator, kMasPerDegree};
      rec->spd_mas = {spd, 0};
      return 0;
    }
  }
  return -1;
}

// The notation's name for error messages; a value outside the enum gives an empty name.
const char* notation_name(PosStyle style) {
  switch (style) {
    case PosStyle::degrees:
      return "decimal degrees";
    case PosStyle::sexagesimal:
      return "sexagesimal notation";
    case PosStyle::mas:
      return "integer mas";
  }
  return "";
}

// Reads one value into its field; integers must fit the VOTable int.
int parse_value(std::string_view token, ColumnId id, long line_number, ListingRecord* rec) {
  // The column's entry in kColumns supplies its name and decimals, and zero decimals marks an
  // integer column. Such a column is also range-checked, so "3000000000" in an integer column is
  // refused even though it parses.
  const ColumnInfo& column = kColumns[id];
  Fixed* field = value_field(rec, id);
  if (parse_fixed(token, column.decimals, field) != 0 ||
      (column.decimals == 0 && (field->units > kInt32Max || field->units < -kInt32Max - 1))) {
    if (column.decimals == 0) {
      listing_error(line_number, "column '%s' is not a 32-bit integer: '%.*s'", column.name,
                   static_cast<int>(token.size()), token.data());
    } else {
      listing_error(line_number, "column '%s' is not a number with %d decimals: '%.*s'",
                   column.name, column.decimals, static_cast<int>(token.size()), token.data());
    }
    return -1;
  }
  return 0;
}

// Splits text at blanks into at most max tokens; returns the count, or
// max + 1 when more follow.
int split_blanks(std::string_view text, std::string_view* tokens, int max) {
  // For example "  1 2  3" yields the tokens "1", "2" and "3". If a token still follows once max
  // are stored, that token is not stored and max + 1 tells the caller there were too many.
  int count = 0;
  size_t pos = 0;
  while (true) {
    pos = text.find_first_not_of(' ', pos);
    if (pos == std::string_view::npos) return count;
    if (count == max) return max + 1;
    size_t end = text.find(' ', pos);
    if (end == std::string_view::npos) end = text.size();
    tokens[count++] = text.substr(pos, end - pos);
    pos = end;
  }
}

}  // namespace

// Resets *rec and reads, in order, the optional star number up to the first blank, the RA and Dec
// fields of fixed width one right after the other, and then the blank-separated values. It returns
// 0, or -1 after listing_error has named the line and the column.
int parse_record(std::string_view line, const ListingLayout& layout, long line_number,
                 ListingRecord* rec) {
  *rec = ListingRecord{};
  size_t pos = 0;
  if (layout.number) {
    // The star number is whatever stands before the first blank, and it must fit a 32-bit int.
    size_t blank = line.find(' ');
    int64_t number = 0;
    if (blank == std::string_view::npos ||
        parse_digits(line.substr(0, blank), &number) != 0 || number > kInt32Max) {
      listing_error(line_number, "the line does not begin with a star number and a blank");
      return -1;
    }
    rec->number = number;
    pos = blank + 1;
  }
  size_t width = static_cast<size_t>(position_width(layout.style));
  // Both position fields, of the width of the layout's notation, must lie in full before the
  // values begin.
  if (line.size() < pos + 2 * width) {
    listing_error(line_number, "the line is too short to hold the position in %s",
                 notation_name(layout.style));
    return -1;
  }
  // These are views into the line text, which stays valid only until the next line is read; run
  // writes the row, whose text cells use them, before it reads on.
  rec->ra_text = line.substr(pos, width);
  rec->dec_text = line.substr(pos + width, width);
  if (parse_ra(rec->ra_text, layout.style, rec) != 0) {
    listing_error(line_number, "column 'ra' does not hold a right ascension in %s: '%.*s'",
                 notation_name(layout.style), static_cast<int>(width), rec->ra_text.data());
    return -1;
  }
  if (parse_dec(rec->dec_text, layout.style, rec) != 0) {
    listing_error(line_number, "column 'dec' does not hold a %s in %s: '%.*s'",
                 layout.style == PosStyle::mas ? "south polar distance" : "declination",
                 notation_name(layout.style), static_cast<int>(width), rec->dec_text.data());
    return -1;
  }

  // The values, then optionally ";" and the distance or the projections.
  constexpr int kMaxTokens = kValueCount + 3;
  std::string_view tokens[kMaxTokens];
  int count = split_blanks(line.substr(pos + 2 * width), tokens, kMaxTokens);
  int distance_count = layout.xy ? 2 : 1;
  bool complete = count == kValueCount ||
                  (count == kValueCount + 1 + distance_count && tokens[kValueCount] == ";");
  if (!complete) {
    listing_error(line_number,
                 "expected %d columns after the position, then optionally ';' and %s",
                 kValueCount, layout.xy ? "x and y" : "the distance");
    return -1;
  }
  // Values are parsed in line order, and the first bad one stops the record.
  for (int i = 0; i < kValueCount; ++i) {
    if (parse_value(tokens[i], kValueColumns[i], line_number, rec) != 0) return -1;
  }
  // has_distance is set before the distance values are parsed; a bad one still fails the whole
  // record.
  if (count > kValueCount) {
    rec->has_distance = true;
    if (layout.xy) {
      if (parse_value(tokens[kValueCount + 1], kColX, line_number, rec) != 0 ||
          parse_value(tokens[kValueCount + 2], kColY, line_number, rec) != 0) {
        return -1;
      }
    } else if (parse_value(tokens[kValueCount + 1], kColDist, line_number, rec) != 0) {
      return -1;
    }
  }
  return 0;
}

}  // namespace vorn
