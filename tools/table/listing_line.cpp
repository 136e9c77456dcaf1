// Layouts, header lines and the classification of listing lines.
#include <array>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "output/format.h"
#include "tools/table/listing.h"

namespace vorn {

// The name put into every listing_error message; a tool can replace it before reading.
const char* listing_tool_name = "vorn";

namespace {

// The prompt vorn prints before each input line when its standard input is
// a terminal, one per query mode.
constexpr std::string_view kPrompts[] = {"----Give Center: ", "----Give VORN-ID: ",
                                         "----Give VORN Zone: "};

constexpr std::string_view kCenterLabel = "#Center:";
constexpr std::string_view kZoneLabel = "#VORN Zone ";
constexpr std::string_view kWholeLine = "#VORN (whole)";
constexpr std::string_view kNumberLabel = "#VORN ";
constexpr std::string_view kMatchesSummary = "#--- ";
constexpr std::string_view kTruncatedSummary = "#+++Truncated to ";
// Text that every column header line holds, whatever its layout.
constexpr std::string_view kHeaderMark = "VOmag";

// substr clamps to the string's length, so a string shorter than the prefix simply compares
// unequal.
bool starts_with(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// Only printable ASCII other than space, letters and digits counts; control bytes and bytes from
// 127 up do not.
bool is_punctuation(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  bool letter_or_digit = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
  return u > ' ' && u < 127 && !letter_or_digit;
}

const std::array<std::string, kLayoutCount>& all_headers() {
  // Built once on the first call, with one header per layout index, so classify_line can compare
  // whole lines.
  static const std::array<std::string, kLayoutCount> headers = [] {
    std::array<std::string, kLayoutCount> h;
    for (int i = 0; i < kLayoutCount; ++i) h[i] = header_text(layout_at(i));
    return h;
  }();
  return headers;
}

}  // namespace

void listing_error(long line_number, const char* format, ...) {
  std::fprintf(stderr, "****%s: line %ld: ", listing_tool_name, line_number);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
}

bool operator==(const ListingLayout& a, const ListingLayout& b) {
  return a.number == b.number && a.style == b.style && a.xy == b.xy;
}

// The index splits into three parts: index%3 picks the style, (index/3)%2 the number column and
// index/6 the x/y choice. Index 7 is sexagesimal, without number, with x/y; the 12 indices cover
// all 3*2*2 combinations.
ListingLayout layout_at(int index) {
  static constexpr PosStyle kStyles[] = {PosStyle::degrees, PosStyle::sexagesimal, PosStyle::mas};
  ListingLayout layout;
  layout.style = kStyles[index % 3];
  layout.number = (index / 3) % 2 != 0;
  layout.xy = index / 6 != 0;
  return layout;
}

int position_width(PosStyle style) {
  switch (style) {
    case PosStyle::degrees:
      return 11;
    case PosStyle::sexagesimal:
      return 13;
    case PosStyle::mas:
      return 10;
  }
  // Reached only for a value outside the enum.
  return 0;
}

int degree_decimals(PosStyle style) { return style == PosStyle::degrees ? 7 : 9; }

// The edit flags under which vorn prints the layout's records.
int layout_edit_flags(const ListingLayout& layout) {
  int flags = layout.number ? kEditNumber : 0;
  if (layout.style == PosStyle::mas) flags |= kEditMas;
  if (layout.style == PosStyle::sexagesimal) flags |= kEditSexa;
  if (layout.xy) flags |= kEditXY;
  return flags;
}

// vorn's own header writer, so that a listing's header is recognised by
// exactly the text vorn prints over it.
std::string header_text(const ListingLayout& layout) {
  char line[kHeaderLineMax];
  const int length = format_header(line, layout_edit_flags(layout));
  return std::string(line, static_cast<size_t>(length));
}

const char* target_kind_name(TargetKind kind) {
  switch (kind) {
    case TargetKind::none:
      return "";
    case TargetKind::center:
      return "center";
    case TargetKind::number:
      return "number";
    case TargetKind::zone:
      return "zone";
    case TargetKind::whole:
      return "whole";
  }
  return "";
}

// The carriage return goes first. Prompts are then removed repeatedly, in any order, because
// several can pile up before one line: "----Give Center: ----Give Center: #VORN ..." becomes
// "#VORN ...".
std::string_view strip_line(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  bool stripped = true;
  while (stripped) {
    stripped = false;
    for (std::string_view prompt : kPrompts) {
      if (starts_with(line, prompt)) {
        line.remove_prefix(prompt.size());
        stripped = true;
      }
    }
  }
  return line;
}

LineKind classify_line(std::string_view line, ListingLayout* layout, TargetInfo* target) {
  // Only spaces count as blanks here; a line of tabs is not blank.
  if (line.find_first_not_of(' ') == std::string_view::npos) return LineKind::blank;
  // A line starting with a space, letter or digit is a record.
  if (!is_punctuation(line[0])) return LineKind::record;
  if (starts_with(line, kCenterLabel)) {
    std::string_view text = line.substr(kCenterLabel.size());
    // Drops the one space after the label.
    if (!text.empty() && text[0] == ' ') text.remove_prefix(1);
    target->kind = TargetKind::center;
    target->text.assign(text);
    return LineKind::target;
  }
  // The checks must run in this order: kWholeLine and kZoneLabel both begin with kNumberLabel, and
  // would otherwise be read as number targets.
  if (line == kWholeLine) {
    target->kind = TargetKind::whole;
    // Keeps "(whole)", the part after "#VORN ".
    target->text.assign(line.substr(kNumberLabel.size()));
    return LineKind::target;
  }
  if (starts_with(line, kZoneLabel)) {
    target->kind = TargetKind::zone;
    target->text.assign(line.substr(kZoneLabel.size()));
    return LineKind::target;
  }
  if (starts_with(line, kNumberLabel)) {
    target->kind = TargetKind::number;
    target->text.assign(line.substr(kNumberLabel.size()));
    return LineKind::target;
  }
  if (starts_with(line, kMatchesSummary) || starts_with(line, kTruncatedSummary)) {
    return LineKind::summary;
  }
  // Only '#' lines that contain kHeaderMark are compared with the headers. Such a line that
  // matches none of them is a bad header, not a comment.
  if (line[0] == '#' && line.find(kHeaderMark) != std::string_view::npos) {
    const std::array<std::string, kLayoutCount>& headers = all_headers();
    for (int i = 0; i < kLayoutCount; ++i) {
      if (line == headers[i]) {
        *layout = layout_at(i);
        return LineKind::header;
      }
    }
    return LineKind::bad_header;
  }
  return LineKind::comment;
}

}  // namespace vorn
