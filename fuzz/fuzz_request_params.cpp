// The service's request-parameter reading on any query string: splitting,
// decoding and every endpoint's checks must stay inside the input, refuse
// with a message or accept values that lie within their ranges.
#include <cmath>
#include <string>
#include <string_view>

#include "serve/params.h"
#include "support.h"

namespace vorn {
namespace {

// Refuses any byte below 0x20 and the byte 0x7f. Every byte from 0x80 up passes, so "a\tb" fails
// while "é" passes in either Latin-1 or UTF-8. An empty string passes.
bool utf8_without_controls(const std::string& s) {
  for (unsigned char c : s) {
    if (c < 0x20 || c == 0x7f) return false;
  }
  return true;
}

// A refusal, meaning any nonzero status, must carry a message, and nothing in rq is checked then.
// An acceptance must leave every field of rq inside its range.
void check_request(int status, const ServeRequest& rq, const std::string& error, const RequestLimits& limits) {
  if (status != 0) {
    FUZZ_CHECK(!error.empty());
    return;
  }
  FUZZ_CHECK(std::isfinite(rq.ra_deg) && rq.ra_deg >= 0.0 && rq.ra_deg < 360.0);
  FUZZ_CHECK(std::isfinite(rq.dec_deg) && rq.dec_deg >= -90.0 && rq.dec_deg <= 90.0);
  FUZZ_CHECK(rq.radius_deg >= 0.0 && rq.radius_deg <= limits.max_radius_deg);
  // A box side may span the diameter of the widest allowed cone; a maximum radius of 0.5 degrees
  // allows sides of up to 1 degree.
  FUZZ_CHECK(rq.box_w_deg >= 0.0 && rq.box_w_deg <= 2 * limits.max_radius_deg);
  FUZZ_CHECK(rq.box_h_deg >= 0.0 && rq.box_h_deg <= 2 * limits.max_radius_deg);
  FUZZ_CHECK(rq.verb >= 1 && rq.verb <= 3);
  FUZZ_CHECK(rq.max_records >= 0 && rq.max_records <= limits.max_records);
  FUZZ_CHECK(rq.first <= rq.last);
  FUZZ_CHECK(rq.zone >= 0 && rq.zone <= 169);
  FUZZ_CHECK(rq.position_text.empty() || position_text_ok(rq.position_text));
}

}  // namespace
}  // namespace vorn

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorn;
  const std::string_view query(reinterpret_cast<const char*>(data), size);
  RequestLimits limits;
  ParamList params;
  std::string error;
  // When the split itself refuses the query, none of the endpoint readers runs.
  if (parse_query_string(query, limits, &params, &error) != 0) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  FUZZ_CHECK(params.items.size() <= limits.max_params);
  for (const Param& p : params.items) {
    FUZZ_CHECK(!p.name.empty());
    FUZZ_CHECK(utf8_without_controls(p.name) && utf8_without_controls(p.value));
    // Every value is cut from the query string, so after decoding it can be no longer than the
    // whole input.
    FUZZ_CHECK(p.value.size() <= size);
  }
  // All five readers share one ServeRequest. The error is cleared before each call, so a message
  // left by one reader cannot satisfy the check on the next reader's refusal.
  ServeRequest rq;
  error.clear();
  check_request(read_cone_request(params, limits, &rq, &error), rq, error, limits);
  error.clear();
  check_request(read_page_request(params, limits, &rq, &error), rq, error, limits);
  error.clear();
  check_request(read_number_request(params, false, limits, &rq, &error), rq, error, limits);
  error.clear();
  check_request(read_number_request(params, true, limits, &rq, &error), rq, error, limits);
  error.clear();
  check_request(read_zone_request(params, limits, &rq, &error), rq, error, limits);
  // Any number parse_decimal accepts must be finite, so a value such as 1e999, which overflows a
  // double, has to be refused rather than read as infinity.
  for (const Param& p : params.items) {
    double v = 0.0;
    if (parse_decimal(p.value, &v) == 0) FUZZ_CHECK(std::isfinite(v));
  }
  return 0;
}
