/*
 * Gathers from a vorn listing on a stream the stars of one target for a chart, each placed in
 * tangent-plane offsets in arcseconds about the target's centre. read_chart_data counts target
 * lines from 1, takes the chosen one's text as the centre and keeps the latest column header as
 * the layout. Each record line of that target becomes a ChartStar, from the printed x and y or by
 * projecting RA and Dec. Its notes can set the epoch and replace the centre, and a truncation
 * summary is recorded. Input faults end the read with status 2.
 */
#include "tools/chart/chart_data.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "search/geometry.h"
#include "tools/chart/center_text.h"
#include "tools/table/listing.h"
#include "tools/table/listing_reader.h"

namespace vorn {

namespace {

// The status for every input fault, including a target number past the end of the listing.
constexpr int kStatusInput = 2;
// 180·3600/π; it is passed as both scales, so plane_offsets gives x and y in arcseconds.
constexpr double kArcsecPerRadian = 206264.80624709636;

// Prints through listing_error, tagged with the line number, and returns the status, so callers
// can return the result directly.
int data_error(long line_number, const char* what) {
  listing_error(line_number, "%s", what);
  return kStatusInput;
}

bool starts_with(std::string_view text, std::string_view label) {
  return text.substr(0, label.size()) == label;
}

double ratio_degrees(const Ratio& r) {
  return static_cast<double>(r.num) / static_cast<double>(r.den);
}

// Takes `prefix`, then a count, off the front of `text`.
bool take_count(std::string_view& text, std::string_view prefix, long* value) {
  // std::from_chars skips no blanks, so the count must follow the prefix at once; on failure
  // `text` may already have lost the prefix.
  if (text.substr(0, prefix.size()) != prefix) return false;
  text.remove_prefix(prefix.size());
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
  if (error != std::errc() || end == text.data()) return false;
  text.remove_prefix(static_cast<size_t>(end - text.data()));
  return true;
}

// "#+++Truncated to %d out of %ld matches (%ld tested)": the target lists
// only the first of its matches.
void read_truncation(std::string_view text, ChartData* data) {
  long kept = 0, matches = 0, tested = 0;
  // Each piece must match in turn, with nothing left over. "#+++Truncated to 5 out of 6 matches (6
  // tested)" gives 5, 6 and 6, while a "#--- 0 matches" line changes nothing.
  if (take_count(text, "#+++Truncated to ", &kept) && take_count(text, " out of ", &matches) &&
      take_count(text, " matches (", &tested) && text == " tested)") {
    data->truncated = true;
    data->kept = kept;
    data->matches = matches;
    data->tested = tested;
  }
}

}  // namespace

// Fails for a star 90 degrees or more from the centre.
bool project_tangent(double ra0, double dec0, double ra, double dec, double* x, double* y) {
  return plane_offsets(center_rotation(ra0, dec0), unit_vector(ra, dec), kArcsecPerRadian, kArcsecPerRadian, x, y);
}

int read_chart_data(std::istream& in, long target, ChartData* data) {
  ListingReader reader;
  reader.in = &in;
  ListingLine line;
  long targets_seen = 0;
  bool selected = false;
  bool have_layout = false;
  ListingLayout layout;
  SkyPosition center;
  ListingRecord rec;
  bool done = false;
  while (next_listing_line(reader, &line)) {
    long line_number = line.number;
    // The rest of the listing is read but not looked at, so that the
    // program writing it is not stopped by a closed pipe.
    if (done) continue;
    std::string_view text = line.text;
    const TargetInfo& info = line.target;
    switch (line.kind) {
      case LineKind::target:
        ++targets_seen;
        // The first target line after the chosen one ends the collection.
        if (selected) {
          done = true;
          break;
        }
        if (targets_seen != target) break;
        if (info.kind != TargetKind::center) {
          return data_error(line_number,
                            "this target is no cone or box search; a chart needs a "
                            "\"#Center:\" target");
        }
        selected = true;
        data->target_text = info.text;
        // A later ICRS centre note replaces this, as when the target text is in another frame.
        center = read_center_text(info.text);
        if (!std::isfinite(center.ra) || !std::isfinite(center.dec)) {
          return data_error(line_number, "the centre of this target is not a finite position");
        }
        break;
      case LineKind::header:
        // A header may stand before or after its target line; the latest one seen governs the
        // records that follow.
        have_layout = true;
        layout = line.layout;
        data->has_numbers = layout.number;
        break;
      case LineKind::bad_header:
        return data_error(line_number, "a column header line of no layout vorn prints");
      case LineKind::record: {
        if (!selected) break;
        if (!have_layout) return data_error(line_number, "a record line before any column header line");
        if (parse_record(text, layout, line_number, &rec) != 0) return kStatusInput;
        ChartStar star;
        star.number = rec.number;
        star.mag = fixed_to_double(rec.mag);
        // vorn's own x and y are used when they are printed; otherwise RA and Dec are projected
        // about the centre.
        if (layout.xy && rec.has_distance) {
          star.x = fixed_to_double(rec.x);
          star.y = fixed_to_double(rec.y);
        } else if (!project_tangent(center.ra, center.dec, ratio_degrees(rec.ra),
                                    ratio_degrees(rec.dec), &star.x, &star.y)) {
          return data_error(line_number, "this star lies 90 degrees or more from the centre");
        }
        data->stars.push_back(star);
        break;
      }
      case LineKind::note:
        // The notes belong to the target line above them.
        if (!selected) break;
        if (starts_with(text, kEpochNoteLabel)) {
          std::string_view rest = text.substr(kEpochNoteLabel.size());
          // Keeps the note up to its first blank, e.g. J2016.000.
          data->epoch = std::string(rest.substr(0, rest.find(' ')));
        } else if (starts_with(text, kIcrsCenterNoteLabel)) {
          center = read_center_text(text.substr(kIcrsCenterNoteLabel.size()));
          if (!std::isfinite(center.ra) || !std::isfinite(center.dec)) {
            return data_error(line_number, "the ICRS centre of this target is not a finite position");
          }
        }
        break;
      case LineKind::summary:
        if (selected) read_truncation(text, data);
        break;
      case LineKind::blank:
      case LineKind::comment:
        break;
    }
  }
  // bad() marks a read failure, as distinct from the normal end of input.
  if (in.bad()) {
    std::fprintf(stderr, "****%s: cannot read the input after line %ld\n", listing_tool_name,
                 reader.count);
    return kStatusInput;
  }
  // Asking for target 3 of a two-target listing prints "the listing holds 2 targets, so there is
  // no target 3".
  if (!selected) {
    std::fprintf(stderr, "****%s: the listing holds %ld target%s, so there is no target %ld\n",
                 listing_tool_name, targets_seen, targets_seen == 1 ? "" : "s", target);
    return kStatusInput;
  }
  return 0;
}

}  // namespace vorn
