#include "tools/chart/svg_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "tools/chart/label_layout.h"
#include "tools/table/xml_text.h"

namespace vorn {

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kArcsecPerRadian = 206264.80624709636;
// The field reaches this much beyond the search area and the farthest star.
constexpr double kFieldMargin = 1.08;
// Room for a magnitude label such as "18.68", in font sizes, and the gap before its disc.
constexpr double kLabelWidthEm = 2.9;
constexpr double kKeyGap = 3.0;

// Formats straight onto the end of `out`, however long the text: a number
// printed with "%.2f" can run to hundreds of digits, and a cut element
// would leave the document broken.
void append_format(std::string& out, const char* format, ...) {
  va_list args, again;
  va_start(args, format);
  va_copy(again, args);
  char buffer[256];
  int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n > 0 && static_cast<size_t>(n) < sizeof buffer) {
    out.append(buffer, static_cast<size_t>(n));
  } else if (n > 0) {
    size_t at = out.size();
    out.resize(at + static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data() + at, static_cast<size_t>(n) + 1, format, again);
    out.resize(at + static_cast<size_t>(n));
  }
  va_end(again);
}

// Half-width of a search area side on the tangent plane, in arcsec: vorn
// bounds its boxes by the tangent of the half-side.
double tangent_arcsec(double degrees) { return std::tan(degrees * kRadiansPerDegree) * kArcsecPerRadian; }

std::string angle_label(double arcsec) {
  char text[32];
  if (arcsec < 60.0) {
    std::snprintf(text, sizeof text, "%g\"", arcsec);
  } else if (arcsec < 3600.0) {
    std::snprintf(text, sizeof text, "%g'", arcsec / 60.0);
  } else {
    std::snprintf(text, sizeof text, "%g deg", arcsec / 3600.0);
  }
  return text;
}

struct Frame {
  double size;       // width and height of the drawing
  double cx, cy;     // the centre, in pixels
  double half;       // half the side of the plot square, in pixels
  double per_arcsec; // pixels per arcsec
  double font;
  double x(double east) const { return cx - east * per_arcsec; }  // east is left
  double y(double north) const { return cy - north * per_arcsec; }
};

struct DiscScale {
  double bright = 0.0, faint = 0.0;  // magnitude range of the stars
  double r_max = 0.0, r_min = 0.0;
  double radius(double mag) const {
    if (faint <= bright) return (r_max + r_min) / 2;
    return r_max - (r_max - r_min) * (mag - bright) / (faint - bright);
  }
};

void draw_search_area(std::string& out, const Frame& f, const ChartOptions& o, bool circle) {
  out += "<g id=\"search-area\" fill=\"none\" stroke=\"#6a7f99\" stroke-width=\"1.2\" stroke-dasharray=\"6 4\">\n";
  if (circle) {
    append_format(out, "<circle cx=\"%.2f\" cy=\"%.2f\" r=\"%.2f\"/>\n", f.cx, f.cy,
                  tangent_arcsec(o.has_radius ? o.radius : kDefaultRadiusDeg) * f.per_arcsec);
    if (o.has_radius && o.radius_min > 0.0) {
      append_format(out, "<circle cx=\"%.2f\" cy=\"%.2f\" r=\"%.2f\"/>\n", f.cx, f.cy,
                    tangent_arcsec(o.radius_min) * f.per_arcsec);
    }
  }
  if (o.has_box) {
    double hx = tangent_arcsec(o.box_width / 2) * f.per_arcsec;
    double hy = tangent_arcsec(o.box_height / 2) * f.per_arcsec;
    append_format(out, "<rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\"/>\n", f.cx - hx,
                  f.cy - hy, 2 * hx, 2 * hy);
  }
  out += "</g>\n";
}

void draw_center(std::string& out, const Frame& f) {
  double gap = f.font * 0.35, arm = f.font * 1.1;
  out += "<g id=\"center\" stroke=\"#c0392b\" stroke-width=\"1.5\">\n";
  append_format(out, "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\"/>\n", f.cx - arm, f.cy, f.cx - gap, f.cy);
  append_format(out, "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\"/>\n", f.cx + gap, f.cy, f.cx + arm, f.cy);
  append_format(out, "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\"/>\n", f.cx, f.cy - arm, f.cx, f.cy - gap);
  append_format(out, "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\"/>\n", f.cx, f.cy + gap, f.cx, f.cy + arm);
  out += "</g>\n";
}

// What must stay clear of labels besides the stars: the centre mark and the
// compass (see draw_center and draw_compass).
std::vector<LabelBox> label_free_boxes(const Frame& f) {
  double arm = f.font * 1.1;
  std::vector<LabelBox> boxes = {{f.cx - arm, f.cy - arm, f.cx + arm, f.cy + arm}};
  double compass_arm = f.font * 2.5;
  double ox = f.cx + f.half - f.font, oy = f.cy - f.half + compass_arm + f.font;
  boxes.push_back({ox - compass_arm - 4 - f.font, oy - compass_arm - 4 - f.font, ox + 2,
                   oy + f.font * 0.35 + 2});
  return boxes;
}

// Returns the count of labels left out.
long draw_stars(std::string& out, const Frame& f, const ChartData& data, const DiscScale& discs,
                bool labels) {
  // Bright stars first, so that a faint neighbour is drawn over them and stays visible.
  std::vector<const ChartStar*> order;
  for (const ChartStar& s : data.stars) order.push_back(&s);
  std::stable_sort(order.begin(), order.end(),
                   [](const ChartStar* a, const ChartStar* b) { return a->mag < b->mag; });
  out += "<g id=\"stars\" fill=\"#111\">\n";
  for (const ChartStar* s : order) {
    append_format(out, "<circle cx=\"%.2f\" cy=\"%.2f\" r=\"%.2f\"><title>", f.x(s->x), f.y(s->y),
                  discs.radius(s->mag));
    if (data.has_numbers) append_format(out, "%08lld ", static_cast<long long>(s->number));
    append_format(out, "mag %.2f</title></circle>\n", s->mag);
  }
  out += "</g>\n";
  if (!labels) return 0;
  // The brightest stars choose their label's place first.
  std::vector<LabelDisc> label_discs;
  for (const ChartStar* s : order) {
    label_discs.push_back({f.x(s->x), f.y(s->y), discs.radius(s->mag)});
  }
  double font = f.font * 0.75;
  std::vector<LabelPlace> places;
  LabelBox bounds = {f.cx - f.half, f.cy - f.half, f.cx + f.half, f.cy + f.half};
  long left_out = place_labels(label_discs, label_width(8, font), label_height(font), bounds,
                               label_free_boxes(f), &places);
  append_format(out, "<g id=\"labels\" font-size=\"%.1f\" fill=\"#1f4e79\">\n", font);
  for (size_t i = 0; i < order.size(); ++i) {
    const LabelPlace& p = places[i];
    if (!p.placed) continue;
    const char* anchor = p.anchor == LabelAnchor::end      ? " text-anchor=\"end\""
                         : p.anchor == LabelAnchor::middle ? " text-anchor=\"middle\""
                                                           : "";
    append_format(out, "<text x=\"%.2f\" y=\"%.2f\"%s>%08lld</text>\n", p.x, p.baseline, anchor,
                  static_cast<long long>(order[i]->number));
  }
  out += "</g>\n";
  return left_out;
}

void draw_scale_bar(std::string& out, const Frame& f, double field_arcsec) {
  double length = scale_bar_length(field_arcsec);
  double x0 = f.cx - f.half, y0 = f.cy + f.half + f.font * 2;
  double x1 = x0 + length * f.per_arcsec;
  out += "<g id=\"scale-bar\" stroke=\"#111\" stroke-width=\"2\">\n";
  append_format(out, "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\"/>\n", x0, y0, x1, y0);
  append_format(out, "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\"/>\n", x0, y0 - 4, x0, y0 + 4);
  append_format(out, "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\"/>\n", x1, y0 - 4, x1, y0 + 4);
  append_format(out, "<text x=\"%.2f\" y=\"%.2f\" stroke=\"none\" fill=\"#111\" text-anchor=\"middle\">",
                (x0 + x1) / 2, y0 - 6);
  append_xml_text(out, angle_label(length));
  out += "</text>\n</g>\n";
}

void draw_compass(std::string& out, const Frame& f) {
  double arm = f.font * 2.5;
  double ox = f.cx + f.half - f.font, oy = f.cy - f.half + arm + f.font;
  out += "<g id=\"compass\" stroke=\"#111\" stroke-width=\"1.5\" fill=\"#111\">\n";
  append_format(out, "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\"/>\n", ox, oy, ox, oy - arm);
  append_format(out, "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\"/>\n", ox, oy, ox - arm, oy);
  append_format(out, "<text x=\"%.2f\" y=\"%.2f\" stroke=\"none\" text-anchor=\"middle\">N</text>\n", ox,
                oy - arm - 4);
  append_format(out, "<text x=\"%.2f\" y=\"%.2f\" stroke=\"none\" text-anchor=\"end\">E</text>\n",
                ox - arm - 4, oy + f.font * 0.35);
  out += "</g>\n";
}

void draw_key(std::string& out, const Frame& f, const DiscScale& discs, bool any_star) {
  if (!any_star) return;
  double mags[3] = {discs.bright, (discs.bright + discs.faint) / 2, discs.faint};
  int count = discs.faint > discs.bright ? 3 : 1;
  double x = f.cx + f.half, y = f.cy + f.half + f.font * 2;
  out += "<g id=\"magnitude-key\" fill=\"#111\">\n";
  // Entries are laid out from the right: the label, then its disc left of it.
  for (int i = count - 1; i >= 0; --i) {
    append_format(out, "<text x=\"%.2f\" y=\"%.2f\" text-anchor=\"end\">%.2f</text>\n", x,
                  y + f.font * 0.35, mags[i]);
    double r = discs.radius(mags[i]);
    x -= f.font * kLabelWidthEm + kKeyGap + r;
    append_format(out, "<circle cx=\"%.2f\" cy=\"%.2f\" r=\"%.2f\"/>\n", x, y, r);
    x -= r + f.font;
  }
  out += "</g>\n";
}

void draw_notes(std::string& out, const Frame& f, const ChartData& data, long labels_left_out) {
  if (!data.truncated && labels_left_out == 0) return;
  append_format(out, "<text id=\"notes\" x=\"%.2f\" y=\"%.2f\">", f.cx - f.half, f.font * 4.2);
  if (data.truncated) {
    // The words and numbers of vorn's own summary line.
    append_format(out,
                  "<tspan id=\"truncated\" fill=\"#c0392b\">Listing truncated to %ld out of %ld "
                  "matches (%ld tested)</tspan>",
                  data.kept, data.matches, data.tested);
    if (labels_left_out > 0) out += "; ";
  }
  if (labels_left_out > 0) {
    append_format(out, "<tspan id=\"labels-left-out\">%ld label%s left out (no free place)</tspan>",
                  labels_left_out, labels_left_out == 1 ? "" : "s");
  }
  out += "</text>\n";
}

}  // namespace

double scale_bar_length(double half_width_arcsec) {
  static constexpr double kLengths[] = {0.001, 0.002, 0.005, 0.01,  0.02,  0.05,   0.1,
                                        0.2,   0.5,   1,     2,     5,     10,     20,
                                        30,    60,    120,   300,   600,   1200,   1800,
                                        3600,  7200,  18000, 36000, 72000, 108000, 162000};
  double length = kLengths[0];
  for (double l : kLengths) {
    if (l <= half_width_arcsec / 2) length = l;
  }
  return length;
}

std::string render_chart(const ChartData& data, const ChartOptions& o, long* labels_left_out) {
  Frame f;
  f.size = o.size;
  f.font = std::max(10.0, f.size / 50);
  // A line of notes under the subtitle says what the chart leaves out: the
  // matches that a truncated listing did not list, and the labels that
  // found no free place (room is kept whenever labels are asked for).
  bool notes_line = data.truncated || o.labels;
  double top = f.font * (notes_line ? 4.9 : 3.6), bottom = f.font * 3.6, side = f.font * 1.5;
  f.half = std::min(f.size - 2 * side, f.size - top - bottom) / 2;
  f.cx = f.size / 2;
  f.cy = top + f.half;

  // Without a box or a radius vorn searches its default circle; with a box
  // the box is what it searched, and a radius is drawn only when asked.
  bool circle = o.has_radius || !o.has_box;
  double field = 0.0;
  if (circle) field = tangent_arcsec(o.has_radius ? o.radius : kDefaultRadiusDeg);
  if (o.has_box) {
    field = std::max({field, tangent_arcsec(o.box_width / 2), tangent_arcsec(o.box_height / 2)});
  }
  DiscScale discs;
  discs.r_max = std::max(2.5, f.half / 35);
  discs.r_min = std::max(0.8, f.half / 220);
  if (!data.stars.empty()) {
    discs.bright = discs.faint = data.stars[0].mag;
  }
  for (const ChartStar& s : data.stars) {
    field = std::max({field, std::fabs(s.x), std::fabs(s.y)});
    discs.bright = std::min(discs.bright, s.mag);
    discs.faint = std::max(discs.faint, s.mag);
  }
  field *= kFieldMargin;
  f.per_arcsec = f.half / field;

  std::string out;
  append_format(out,
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
                "viewBox=\"0 0 %d %d\" font-family=\"sans-serif\" font-size=\"%.1f\">\n",
                o.size, o.size, o.size, o.size, f.font);
  out += "<title>Finder chart: ";
  append_xml_text(out, data.target_text);
  out += "</title>\n";
  out += "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";
  append_format(out,
                "<rect id=\"frame\" x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\" "
                "fill=\"none\" stroke=\"#bbb\"/>\n",
                f.cx - f.half, f.cy - f.half, 2 * f.half, 2 * f.half);
  draw_search_area(out, f, o, circle);
  draw_center(out, f);
  long left_out = draw_stars(out, f, data, discs, o.labels);
  if (labels_left_out != nullptr) *labels_left_out = left_out;
  draw_scale_bar(out, f, field);
  draw_compass(out, f);
  draw_key(out, f, discs, !data.stars.empty());
  append_format(out, "<text id=\"title\" x=\"%.2f\" y=\"%.2f\" font-size=\"%.1f\" font-weight=\"bold\">Center: ",
                f.cx - f.half, f.font * 1.6, f.font * 1.2);
  append_xml_text(out, data.target_text);
  out += "</text>\n";
  append_format(out, "<text id=\"subtitle\" x=\"%.2f\" y=\"%.2f\">%zu star%s; ", f.cx - f.half,
                f.font * 2.9, data.stars.size(), data.stars.size() == 1 ? "" : "s");
  if (o.has_box) {
    out += "box " + angle_label(o.box_width * 3600) + " x " + angle_label(o.box_height * 3600);
    if (o.has_radius) out += ", ";
  }
  if (circle) {
    out += "radius ";
    if (o.has_radius && o.radius_min > 0.0) out += angle_label(o.radius_min * 3600) + " to ";
    out += angle_label((o.has_radius ? o.radius : kDefaultRadiusDeg) * 3600);
  }
  out += "; north up, east left";
  if (!data.epoch.empty()) out += "; positions at epoch " + data.epoch;
  out += "</text>\n";
  if (notes_line) draw_notes(out, f, data, left_out);
  out += "</svg>\n";
  return out;
}

}  // namespace vorn
