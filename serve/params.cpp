/*
 * Turns a raw query string into a list of named parameters, then reads each endpoint's parameters
 * from that list into a ServeRequest. Every value is checked against a range or a fixed set of
 * words. parse_query_string splits on '&', percent-decodes, refuses non-UTF-8 or control bytes,
 * upper-cases names and refuses duplicates, so find_param never has to choose between two values.
 * Each endpoint reader resets the request, fills its own fields and ends with read_common, which
 * reads VERB, MAXREC, FORMAT, FRAME and EPOCH. centre_to_icrs must run after the reader and after
 * any POS text has become degrees.
 */
#include "serve/params.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace vorn {

namespace {

// The catalogue's numbering and zones; a request outside them is refused
// rather than answered with an empty table, so that a typing error shows.
constexpr int64_t kLastStarNumber = 27425433;
constexpr int kZoneCount = 169;
// The page's radius and box are typed in arcmin.
constexpr double kArcminPerDegree = 60.0;

// Returns -1 for anything that is not a hex digit, and decode_component treats that as a bad
// escape.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent-decodes one name or value. 0, or -1 at a bad escape.
int decode_component(std::string_view text, std::string* out) {
  // '+' stands for a space, as in form encoding. A '%' needs two hex digits after it: "%41" gives
  // 'A', while "%4" at the end or "%G1" fails.
  out->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out->push_back(' ');
    } else if (c == '%') {
      if (i + 2 >= text.size()) return -1;
      int hi = hex_value(text[i + 1]);
      int lo = hex_value(text[i + 2]);
      if (hi < 0 || lo < 0) return -1;
      out->push_back(static_cast<char>(hi * 16 + lo));
      i += 2;
    } else {
      out->push_back(c);
    }
  }
  return 0;
}

// Well-formed UTF-8 without control characters (tab and the rest below
// U+0020, and DEL): nothing a parameter of this service needs, and each a
// way to smuggle a line into the log.
bool text_ok(std::string_view s) {
  // The lead byte fixes the sequence length, and each continuation byte adds six bits. For
  // example, C3 A9 gives 0xE9 and is accepted, while C0 80 gives 0 in two bytes and is refused as
  // overlong.
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      if (c < 0x20 || c == 0x7f) return false;
      ++i;
      continue;
    }
    int len = 0;
    uint32_t cp = 0;
    if ((c & 0xe0) == 0xc0) {
      len = 2;
      cp = c & 0x1f;
    } else if ((c & 0xf0) == 0xe0) {
      len = 3;
      cp = c & 0x0f;
    } else if ((c & 0xf8) == 0xf0) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + static_cast<size_t>(len) > s.size()) return false;
    for (int k = 1; k < len; ++k) {
      const unsigned char cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      if ((cc & 0xc0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3f);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
        (cp >= 0xd800 && cp <= 0xdfff) || cp > 0x10ffff) {
      return false;
    }
    i += static_cast<size_t>(len);
  }
  return true;
}

// Changes ASCII letters only and leaves the bytes of other UTF-8 characters as they are.
void to_upper(std::string* s) {
  for (char& c : *s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
}

// Trims spaces only; a '+' in the query has already become a space by this point.
std::string_view trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Reads a required or optional number parameter within [lo, hi].
// Returns 1 when read, 0 when absent, -1 with *error set.
int number_param(const ParamList& params, const char* name, double lo, double hi, double* value,
                 std::string* error) {
  // A value that is present but not a plain decimal, or outside [lo, hi], is an error even for an
  // optional parameter.
  const std::string* text = find_param(params, name);
  if (text == nullptr) return 0;
  if (parse_decimal(*text, value) != 0) {
    *error = std::string(name) + " is not a decimal number";
    return -1;
  }
  if (*value < lo || *value > hi) {
    char range[96];
    snprintf(range, sizeof range, " must lie between %g and %g", lo, hi);
    *error = std::string(name) + range;
    return -1;
  }
  return 1;
}

int required_number(const ParamList& params, const char* name, double lo, double hi,
                    double* value, std::string* error) {
  // Turns absence into an error. A value that is present but bad keeps number_param's message.
  const int found = number_param(params, name, lo, hi, value, error);
  if (found == 0) *error = std::string("missing parameter ") + name;
  return found == 1 ? 0 : -1;
}

// RA 360 is RA 0; the engine takes RA in [0, 360).
double wrap_ra(double ra) { return ra >= 360.0 ? ra - 360.0 : ra; }

}  // namespace

int parse_query_string(std::string_view raw, const RequestLimits& limits, ParamList* out,
                       std::string* error) {
  out->items.clear();
  // The length is checked on the raw bytes, before any decoding.
  if (raw.size() > limits.max_query_length) {
    *error = "query string longer than " + std::to_string(limits.max_query_length) + " bytes";
    return -1;
  }
  size_t start = 0;
  // Worked splits: "a=1&&b" gives a with "1" and b with an empty value, skipping the empty piece.
  // "a=1&" stops at its trailing empty piece, and an empty query gives no parameters. A piece with
  // no '=' is a name with an empty value.
  while (start <= raw.size()) {
    size_t end = raw.find('&', start);
    if (end == std::string_view::npos) end = raw.size();
    std::string_view piece = raw.substr(start, end - start);
    start = end + 1;
    if (piece.empty()) {
      if (end == raw.size()) break;
      continue;
    }
    const size_t eq = piece.find('=');
    Param p;
    std::string_view name = piece.substr(0, eq);
    std::string_view value = eq == std::string_view::npos ? std::string_view() : piece.substr(eq + 1);
    if (decode_component(name, &p.name) != 0 || decode_component(value, &p.value) != 0) {
      *error = "malformed percent escape in the query string";
      return -1;
    }
    if (!text_ok(p.name) || !text_ok(p.value)) {
      *error = "parameter holds a control character or bytes that are not UTF-8";
      return -1;
    }
    if (p.name.empty()) {
      *error = "parameter without a name";
      return -1;
    }
    // Names are compared upper-cased, so "ra" followed by "RA" is refused as a duplicate.
    to_upper(&p.name);
    if (find_param(*out, p.name) != nullptr) {
      *error = "parameter " + p.name + " given more than once";
      return -1;
    }
    // The count is checked before adding, so exactly max_params parameters are allowed.
    if (out->items.size() >= limits.max_params) {
      *error = "more than " + std::to_string(limits.max_params) + " parameters";
      return -1;
    }
    out->items.push_back(std::move(p));
    if (end == raw.size()) break;
  }
  return 0;
}

// A linear scan. Names are unique after parse_query_string, so the first match is the only one,
// and the readers look names up in upper case.
const std::string* find_param(const ParamList& params, std::string_view name) {
  for (const Param& p : params.items) {
    if (p.name == name) return &p.value;
  }
  return nullptr;
}

int parse_decimal(std::string_view text, double* value) {
  text = trim(text);
  // strtod also reads hexadecimal, "inf" and "nan", none of which is a
  // position; only digits, one point, a sign and an exponent pass.
  if (text.empty() || text.size() > 64) return -1;
  // Accepted: an optional sign, then digits with at most one point and at least one digit, then an
  // optional exponent with at least one digit. "-5", ".5", "5." and "1e-3" pass; ".", "1e" and
  // "0x1" do not.
  size_t i = 0;
  if (text[i] == '+' || text[i] == '-') ++i;
  size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return -1;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t exp_digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++exp_digits;
    if (exp_digits == 0) return -1;
  }
  if (i != text.size()) return -1;
  // The 64-byte cap leaves room for the terminator that strtod needs.
  char buffer[65];
  memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  errno = 0;
  const double v = strtod(buffer, nullptr);
  // A value too large for a double, such as 1e999, comes back infinite and is refused.
  if (!std::isfinite(v)) return -1;
  *value = v;
  return 0;
}

int parse_integer(std::string_view text, int64_t lo, int64_t hi, int64_t* value) {
  text = trim(text);
  if (text.empty()) return -1;
  size_t i = 0;
  bool negative = false;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    i = 1;
  }
  if (i == text.size()) return -1;
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    // Anything past 18 digits is out of every range this service has.
    if (v > 100000000000000000LL) return -1;
    // The check above bounds the result at 10^17 * 10 + 9, below INT64_MAX, so this step cannot
    // overflow.
    v = v * 10 + (text[i] - '0');
  }
  if (negative) v = -v;
  if (v < lo || v > hi) return -1;
  *value = v;
  return 0;
}

int read_common(const ParamList& params, const RequestLimits& limits, ServeRequest* rq,
                std::string* error) {
  int64_t n = 0;
  if (const std::string* verb = find_param(params, "VERB")) {
    if (parse_integer(*verb, 1, 3, &n) != 0) {
      *error = "VERB must be 1, 2 or 3";
      return -1;
    }
    rq->verb = static_cast<int>(n);
  }
  // The server's cap applies even when MAXREC is absent.
  rq->max_records = limits.max_records;
  if (const std::string* maxrec = find_param(params, "MAXREC")) {
    if (parse_integer(*maxrec, 0, INT64_MAX / 2, &n) != 0) {
      *error = "MAXREC must be a whole number, 0 or more";
      return -1;
    }
    rq->maxrec_given = true;
    // MAXREC=0 asks for metadata only. A larger value is lowered to the server's cap, so with a
    // cap of 1000, MAXREC=5000 gives 1000. The narrowing cast is applied only to values below the
    // cap.
    if (n == 0) rq->metadata_only = true;
    rq->max_records = n < limits.max_records ? static_cast<int32_t>(n) : limits.max_records;
  }
  if (const std::string* format = find_param(params, "FORMAT")) {
    std::string f = *format;
    to_upper(&f);
    // Case-insensitive, and XML is taken as another name for VOTable.
    if (f == "VOTABLE" || f == "XML") {
      rq->format = AnswerFormat::votable;
    } else if (f == "CSV") {
      rq->format = AnswerFormat::csv;
    } else if (f == "TEXT") {
      rq->format = AnswerFormat::text;
    } else {
      *error = "FORMAT must be votable, csv or text";
      return -1;
    }
  }
  // A frame or an epoch that cannot be read is refused rather than answered
  // in the wrong one.
  if (const std::string* frame = find_param(params, "FRAME")) {
    // The copy gives parse_sky_frame the terminated text its C string argument needs.
    const std::string f(trim(*frame));
    if (parse_sky_frame(f.c_str(), &rq->frame) != 0) {
      *error = "FRAME must be ICRS, FK5, FK4, GALACTIC or ECLIPTIC";
      return -1;
    }
  }
  if (const std::string* epoch = find_param(params, "EPOCH")) {
    const std::string t(trim(*epoch));
    if (parse_epoch(t.c_str(), &rq->epoch) != 0) {
      *error = "EPOCH must be a Julian year 0 to 9999.999, such as 2016.0 or J2016.0";
      return -1;
    }
    rq->at_epoch = true;
  }
  return 0;
}

void centre_to_icrs(ServeRequest* rq) {
  // Number and zone requests have no centre, but their frame is still set to ICRS below.
  if (rq->frame == SkyFrame::kIcrs) return;
  if (rq->kind == RequestKind::cone || rq->kind == RequestKind::box) {
    // Converts in place: the outputs are the same fields as the inputs.
    frame_to_icrs(rq->frame, rq->ra_deg, rq->dec_deg, &rq->ra_deg, &rq->dec_deg);
  }
  rq->frame = SkyFrame::kIcrs;
}

int read_cone_request(const ParamList& params, const RequestLimits& limits, ServeRequest* rq,
                      std::string* error) {
  *rq = ServeRequest{};
  rq->kind = RequestKind::cone;
  if (required_number(params, "RA", 0.0, 360.0, &rq->ra_deg, error) != 0) return -1;
  if (required_number(params, "DEC", -90.0, 90.0, &rq->dec_deg, error) != 0) return -1;
  // SR is in degrees, up to the server's limit. SR=0 passes and asks only for metadata.
  if (required_number(params, "SR", 0.0, limits.max_radius_deg, &rq->radius_deg, error) != 0) {
    return -1;
  }
  rq->ra_deg = wrap_ra(rq->ra_deg);
  if (rq->radius_deg == 0.0) rq->metadata_only = true;
  // read_common runs last and can also set metadata_only through MAXREC=0.
  return read_common(params, limits, rq, error);
}

int read_number_request(const ParamList& params, bool range, const RequestLimits& limits,
                        ServeRequest* rq, std::string* error) {
  *rq = ServeRequest{};
  rq->kind = RequestKind::number;
  const std::string* id = find_param(params, "ID");
  if (id == nullptr) {
    *error = "missing parameter ID";
    return -1;
  }
  int64_t first = 0, last = 0;
  if (range) {
    // The first '-' splits the range: "100-200" gives 100 and 200, while "200-100", "-5" and a
    // dashless "5" are refused.
    const size_t dash = id->find('-');
    if (dash == std::string::npos || parse_integer(std::string_view(*id).substr(0, dash), 1, kLastStarNumber, &first) != 0 ||
        parse_integer(std::string_view(*id).substr(dash + 1), 1, kLastStarNumber, &last) != 0 || last < first) {
      *error = "ID must be a range a-b of star numbers, 1 <= a <= b <= " + std::to_string(kLastStarNumber);
      return -1;
    }
  } else {
    if (parse_integer(*id, 1, kLastStarNumber, &first) != 0) {
      *error = "ID must be a star number from 1 to " + std::to_string(kLastStarNumber);
      return -1;
    }
    // A single number is a one-star range, which target_text prints without a comma.
    last = first;
  }
  rq->first = static_cast<int32_t>(first);
  rq->last = static_cast<int32_t>(last);
  return read_common(params, limits, rq, error);
}

int read_zone_request(const ParamList& params, const RequestLimits& limits, ServeRequest* rq,
                      std::string* error) {
  *rq = ServeRequest{};
  rq->kind = RequestKind::zone;
  const std::string* z = find_param(params, "Z");
  int64_t zone = 0;
  if (z == nullptr) {
    *error = "missing parameter Z";
    return -1;
  }
  if (parse_integer(*z, 1, kZoneCount, &zone) != 0) {
    *error = "Z must be a zone number from 1 to " + std::to_string(kZoneCount);
    return -1;
  }
  rq->zone = static_cast<int>(zone);
  return read_common(params, limits, rq, error);
}

bool position_text_ok(std::string_view text) {
  // Allows only digits, signs, the point, space, comma, colon and the letters h, m, s and d, up to
  // 100 bytes. The handlers later read the text as a position.
  if (text.empty() || text.size() > 100) return false;
  for (char c : text) {
    const bool ok = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == ' ' ||
                    c == ',' || c == ':' || c == 'h' || c == 'm' || c == 's' || c == 'd';
    if (!ok) return false;
  }
  return true;
}

int read_page_request(const ParamList& params, const RequestLimits& limits, ServeRequest* rq,
                      std::string* error) {
  *rq = ServeRequest{};
  rq->kind = RequestKind::cone;
  // POS, when present, wins and RA and DEC are not read. Without POS, both are required.
  if (const std::string* pos = find_param(params, "POS")) {
    std::string_view text = trim(*pos);
    if (!position_text_ok(text)) {
      *error = "POS must be a position such as \"187.5 -59.7\" or \"12:30:00 -59:42:00\"";
      return -1;
    }
    rq->position_text = std::string(text);
  } else {
    if (required_number(params, "RA", 0.0, 360.0, &rq->ra_deg, error) != 0) return -1;
    if (required_number(params, "DEC", -90.0, 90.0, &rq->dec_deg, error) != 0) return -1;
    rq->ra_deg = wrap_ra(rq->ra_deg);
  }
  // Sizes are in arcmin here. With max_radius_deg 0.5, R may go up to 30 and each box side up to
  // 60.
  const double max_arcmin = limits.max_radius_deg * kArcminPerDegree;
  double r = 0.0;
  const std::string* box = find_param(params, "BOX");
  if (box != nullptr && find_param(params, "R") != nullptr) {
    *error = "give R or BOX, not both";
    return -1;
  }
  if (box != nullptr) {
    const size_t comma = box->find(',');
    double w = 0.0, h = 0.0;
    std::string_view all(*box);
    // "10" gives a 10 by 10 box and "10,5" one 10 wide and 5 high. Both become degrees by dividing
    // by 60.
    const bool read = comma == std::string::npos
                          ? parse_decimal(all, &w) == 0
                          : parse_decimal(all.substr(0, comma), &w) == 0 &&
                                parse_decimal(all.substr(comma + 1), &h) == 0;
    if (comma == std::string::npos) h = w;
    if (!read || !(w > 0.0) || !(h > 0.0) || w > 2 * max_arcmin || h > 2 * max_arcmin) {
      *error = "BOX must be w or w,h in arcmin, each above 0 and at most " +
               std::to_string(static_cast<int>(2 * max_arcmin));
      return -1;
    }
    rq->kind = RequestKind::box;
    rq->box_w_deg = w / kArcminPerDegree;
    rq->box_h_deg = h / kArcminPerDegree;
  } else {
    const int found = number_param(params, "R", 0.0, max_arcmin, &r, error);
    if (found < 0) return -1;
    // Without R the default is 7.5 arcmin, 0.125 degrees. R=0 asks only for metadata.
    rq->radius_deg = found == 1 ? r / kArcminPerDegree : 7.5 / kArcminPerDegree;
    if (rq->radius_deg == 0.0) rq->metadata_only = true;
  }
  double mag = 0.0;
  // The defaults span the whole accepted range, so a request with only one bound still compares
  // both. has_mag records whether either bound was given.
  rq->mag_min = -99.0;
  rq->mag_max = 99.0;
  int found = number_param(params, "MAGMIN", -99.0, 99.0, &mag, error);
  if (found < 0) return -1;
  if (found == 1) rq->has_mag = true, rq->mag_min = mag;
  found = number_param(params, "MAGMAX", -99.0, 99.0, &mag, error);
  if (found < 0) return -1;
  if (found == 1) rq->has_mag = true, rq->mag_max = mag;
  // Equal bounds pass and select a single magnitude.
  if (rq->mag_min > rq->mag_max) {
    *error = "MAGMIN is above MAGMAX";
    return -1;
  }
  if (const std::string* sort = find_param(params, "SORT")) {
    std::string_view s = trim(*sort);
    // A leading '-' sorts descending and '+' ascending. "-m" gives 'm' descending, while a sign
    // alone leaves an empty key and is refused.
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
      rq->sort_desc = s[0] == '-';
      s.remove_prefix(1);
    }
    if (s.size() != 1 || std::string_view("riamdepoc").find(s[0]) == std::string_view::npos) {
      *error = "SORT must be one of the letters r i a d m e p o c, optionally after - or +";
      return -1;
    }
    rq->sort = s[0];
  }
  // read_common runs last, and the FRAME it reads is the one the handlers use for the POS text.
  return read_common(params, limits, rq, error);
}

}  // namespace vorn
