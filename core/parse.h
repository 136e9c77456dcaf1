// Readers of numbers and sky positions. They never fail: what they cannot
// read counts as 0, and each reports how many characters it consumed.
#pragma once

#include <cstdint>

namespace vorn {

// The values read are multiplied by `scale`: the unit of the text in the
// caller's unit (-r and -b read arcminutes or arcseconds as degrees). The
// scale is the caller's to give, so that readers in several threads never
// meet each other's.

// Digits with an optional fraction; an exponent counts in the value only.
int parse_unsigned(const char* text, double* value, double scale = 1.0);
// Blanks, an optional sign, then parse_unsigned.
int parse_signed(const char* text, double* value, double scale = 1.0);
// Up to two cycles of "a<sep>b"; returns presence bits 0x01 and 0x02.
int parse_pair(const char* text, double* a, double* b, double scale = 1.0);
// "n" or "n<sep>m" into two truncated integers; returns characters consumed.
int parse_number_range(const char* text, int32_t* first, int32_t* second);
// Decimal degrees or sexagesimal RA and Dec, both out in degrees.
int parse_position(const char* text, double* ra_deg, double* dec_deg);
// parse_position for a position in any frame: with `sexagesimal_hours`
// false, a sexagesimal first component is degrees (galactic and ecliptic
// longitudes) instead of hours.
int parse_sky_position(const char* text, bool sexagesimal_hours, double* ra_deg, double* dec_deg);

// The leading integer of a text: white space, an optional sign, then decimal
// digits up to the first other character; 0 when there are none. Values
// beyond the 32-bit range saturate at its ends.
int32_t leading_integer(const char* text);

}  // namespace vorn
