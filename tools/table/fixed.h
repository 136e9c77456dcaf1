// Exact decimal numbers as vorn prints them: an integer count of units of
// 10^-decimals. The listing readers keep every printed digit this way, so a
// value goes from vorn's text to a table cell without passing through binary
// floating point.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorn {

struct Fixed {
  int64_t units = 0;  // the value times 10^decimals
  int decimals = 0;   // digits after the point, 0 to 18
};

// Longest digit run a Fixed accepts; 18 digits always fit in int64_t.
constexpr int kFixedMaxDigits = 18;

// Reads text that holds exactly one number: an optional sign, digits, and,
// when `decimals` > 0, a point followed by exactly `decimals` digits (the
// digits before the point may be absent, as in ".7"). Returns 0, or -1 when
// the text is anything else. Prints nothing: the caller names the column.
int parse_fixed(std::string_view text, int decimals, Fixed* out);

// Reads a plain unsigned run of digits (no sign); 0 or -1 as above.
int parse_digits(std::string_view text, int64_t* out);

// num / den rounded to `decimals` digits, halves away from zero.
// Requires den > 0 and |num| * 10^decimals to fit in int64_t.
Fixed fixed_from_ratio(int64_t num, int64_t den, int decimals);

// Appends the canonical text: "-" only for a value below zero, at least one
// digit before the point, exactly `decimals` digits after it.
void append_fixed(std::string& out, const Fixed& value);

// The value as a double (nearest to the decimal text).
double fixed_to_double(const Fixed& value);

}  // namespace vorn
