#include "tools/chart/center_text.h"

#include <cstdlib>
#include <string>

namespace {

constexpr double kDegreesPerHour = 15.0;
constexpr double kSexagesimalStep = 60.0;

struct Cursor {
  std::string_view text;
  size_t pos = 0;
  char peek() const { return pos < text.size() ? text[pos] : '\0'; }
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

void skip_blanks(Cursor& c) {
  while (c.peek() == ' ') ++c.pos;
}

// Digits with an optional point and fraction, weighted by scale. An
// exponent after them counts in the value but is not consumed, so that
// "1e3" reads 1000 and leaves the cursor on the "e".
double read_unsigned(Cursor& c, double scale) {
  size_t start = c.pos;
  while (is_digit(c.peek())) ++c.pos;
  if (c.peek() == '.') {
    ++c.pos;
    while (is_digit(c.peek())) ++c.pos;
  }
  if (c.pos == start) return 0.0;
  size_t end = c.pos;
  if (end < c.text.size() && (c.text[end] == 'e' || c.text[end] == 'E')) {
    size_t k = end + 1;
    if (k < c.text.size() && (c.text[k] == '+' || c.text[k] == '-')) ++k;
    if (k < c.text.size() && is_digit(c.text[k])) {
      while (k < c.text.size() && is_digit(c.text[k])) ++k;
      end = k;
    }
  }
  std::string number(c.text.substr(start, end - start));
  return std::strtod(number.c_str(), nullptr) * scale;
}

bool is_sign(char c) { return c == '+' || c == '-'; }

}  // namespace

SkyPosition read_center_text(std::string_view text) {
  Cursor c{text};
  SkyPosition p;
  skip_blanks(c);
  p.ra = read_unsigned(c, 1.0);
  skip_blanks(c);
  if (c.peek() == ',') {
    ++c.pos;
    skip_blanks(c);
  }
  if (!is_sign(c.peek())) {
    // Hours: minutes weigh 1/60 and seconds 1/3600 of the first component.
    double scale = 1.0;
    while (c.peek() == ':' || is_digit(c.peek())) {
      scale /= kSexagesimalStep;
      if (c.peek() == ':') ++c.pos;
      p.ra += read_unsigned(c, scale);
      skip_blanks(c);
    }
    p.ra *= kDegreesPerHour;
  }
  char sign = c.peek();
  if (is_sign(sign)) ++c.pos;
  double scale = 1.0;
  while (c.peek() == ':' || is_digit(c.peek())) {
    if (c.peek() == ':') ++c.pos;
    p.dec += read_unsigned(c, scale);
    skip_blanks(c);
    scale /= kSexagesimalStep;
  }
  if (sign == '-') p.dec = -p.dec;
  return p;
}
