// Reading the parameters of a request: the raw query string split into
// names and values, and the values checked and turned into a query. Pure
// functions of their input (no I/O, no shared state), so that the fuzzer
// and the tests can drive them directly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "astrometry/astrometry.h"

namespace vorn {

// One name=value pair, percent-decoded; the name in upper case, since the
// names of the cone search protocol are case-insensitive.
struct Param {
  std::string name;
  std::string value;
};

struct ParamList {
  std::vector<Param> items;
};

// Limits that a request is checked against; set by the server's options.
struct RequestLimits {
  size_t max_query_length = 2048;  // bytes of the raw query string
  size_t max_params = 32;
  double max_radius_deg = 1.0;     // largest SR (and half box side) served
  int32_t max_records = 20000;     // the server's cap on rows per answer
};

// Splits a raw query string ("RA=10&DEC=-60&SR=0.1"). '+' stands for a
// blank and %XX for a byte. Returns 0, or -1 with *error set when the
// string is too long, holds a bad escape, a byte that is not UTF-8 or a
// control character, too many parameters, or a name given twice.
int parse_query_string(std::string_view raw, const RequestLimits& limits, ParamList* out,
                       std::string* error);

// The value of a parameter, or nullptr when it is absent.
const std::string* find_param(const ParamList& params, std::string_view name);

enum class AnswerFormat { votable, csv, text };

enum class RequestKind { cone, box, number, zone };

// A checked request, ready for the engine.
struct ServeRequest {
  RequestKind kind = RequestKind::cone;
  double ra_deg = 0.0;   // centre, degrees of `frame`, 0 <= ra < 360
  double dec_deg = 0.0;  // -90..90
  SkyFrame frame = SkyFrame::kIcrs;  // FRAME: the centre's frame until centre_to_icrs
  bool at_epoch = false;             // EPOCH given: positions at `epoch`
  int32_t epoch = 0;                 // 0.001 Julian year, as --epoch reads it
  double radius_deg = 0.0;             // cone; 0 asks for the columns only
  double box_w_deg = 0.0, box_h_deg = 0.0;  // box: full sides
  int32_t first = 0, last = 0;         // number range, inclusive
  int zone = 0;                        // 1..169
  int verb = 2;                        // columns: 1 the required three, 2 usual, 3 all
  int32_t max_records = 0;             // rows wanted (already held to the cap)
  bool maxrec_given = false;           // the client set MAXREC
  bool metadata_only = false;          // SR=0 or MAXREC=0: the columns, no rows
  AnswerFormat format = AnswerFormat::votable;
  // Narrowing used by the page: magnitude limits and one sort key.
  bool has_mag = false;
  double mag_min = 0.0, mag_max = 0.0;
  char sort = 0;          // field letter, 0 for catalogue order
  bool sort_desc = false;
  std::string position_text;  // the centre as the user typed it (page), else empty
};

// Reads a strict decimal number ("12", "-0.5", "1e-3", blanks around):
// no hexadecimal, no infinities, no NaN. Returns 0, or -1.
int parse_decimal(std::string_view text, double* value);
// Reads a decimal integer within [lo, hi]; 0 or -1.
int parse_integer(std::string_view text, int64_t lo, int64_t hi, int64_t* value);

// The parameters every endpoint shares: VERB, MAXREC, FORMAT, FRAME (a
// frame name as --frame reads it, in any case) and EPOCH (a Julian year as
// --epoch reads it); a value they cannot read is refused.
int read_common(const ParamList& params, const RequestLimits& limits, ServeRequest* rq,
                std::string* error);

// /scs: RA, DEC, SR in degrees.
int read_cone_request(const ParamList& params, const RequestLimits& limits, ServeRequest* rq,
                      std::string* error);
// /star (ID=N) and /stars (ID=a-b).
int read_number_request(const ParamList& params, bool range, const RequestLimits& limits,
                        ServeRequest* rq, std::string* error);
// /zone: Z=1..169.
int read_zone_request(const ParamList& params, const RequestLimits& limits, ServeRequest* rq,
                      std::string* error);
// /cone, the page's query: RA and DEC, or POS in any notation vorn reads
// (the caller converts it), with R (arcmin) or BOX (w,h arcmin), MAGMIN,
// MAGMAX and SORT.
int read_page_request(const ParamList& params, const RequestLimits& limits, ServeRequest* rq,
                      std::string* error);

// Turns the centre of a cone or box request from its FRAME into ICRS, as
// --frame turns centres; the frame is ICRS afterwards.
void centre_to_icrs(ServeRequest* rq);

// Characters a POS text may hold: digits, signs, points, blanks, commas,
// colons and the letters h m s d. Anything else is refused before the
// position reader sees it.
bool position_text_ok(std::string_view text);

}  // namespace vorn
