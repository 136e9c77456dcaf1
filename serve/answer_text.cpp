// CSV and vorn's own text listing.
#include <cstdio>
#include <mutex>

#include "output/format.h"
#include "serve/answer.h"
#include "serve/columns.h"

namespace vorn {

namespace {

// The listing's default notation: decimal degrees with the number column.
constexpr int kTextEditFlags = kEditNumber | kEditEpoch;

// The header line of the listing, made once: the formatter keeps it in an
// area of its own that another thread could overwrite.
const std::string& header_line() {
  // The lambda runs once, on the first call. It copies the formatter's text into a std::string
  // right away, so later formatting cannot change the header kept here.
  static const std::string header = [] {
    static std::mutex m;
    std::lock_guard<std::mutex> lock(m);
    return std::string(edit_header(kTextEditFlags));
  }();
  return header;
}

// Seven decimals, as the listing prints a centre: 187.5 gives "187.5000000".
void append_degrees(std::string& out, double v) {
  char text[32];
  snprintf(text, sizeof text, "%.7f", v);
  out += text;
}

}  // namespace

// In answers from handle_request, centre_to_icrs has already run, so the centre printed here is in
// ICRS whatever FRAME was given.
std::string target_text(const ServeRequest& rq) {
  std::string t;
  switch (rq.kind) {
    case RequestKind::cone:
    case RequestKind::box:
      append_degrees(t, rq.ra_deg);
      t += ' ';
      append_degrees(t, rq.dec_deg);
      break;
    case RequestKind::number:
      t = std::to_string(rq.first);
      if (rq.last != rq.first) t += "," + std::to_string(rq.last);
      break;
    case RequestKind::zone: t = std::to_string(rq.zone); break;
  }
  return t;
}

// Lines end in CR LF, which the page's script splits on. append_value writes nothing for an empty
// distance, so that cell is blank between its commas. Values are not quoted.
void write_csv(std::string& out, const ServeRequest& rq, const QueryAnswer& answer) {
  int count = 0;
  const ServeColumn* columns = verb_columns(rq.verb, &count);
  for (int i = 0; i < count; ++i) {
    if (i > 0) out += ',';
    out += serve_column(columns[i]).name;
  }
  out += "\r\n";
  for (const StarRecord& rec : answer.records) {
    for (int i = 0; i < count; ++i) {
      if (i > 0) out += ',';
      append_value(out, columns[i], rec);
    }
    out += "\r\n";
  }
}

// The first line depends on the request kind. Each record line is appended with the length
// format_record returns, not up to a terminator.
void write_text(std::string& out, const ServeRequest& rq, const QueryAnswer& answer) {
  switch (rq.kind) {
    case RequestKind::cone:
    case RequestKind::box: out += "#Center: "; break;
    case RequestKind::number: out += "#VORN "; break;
    case RequestKind::zone: out += "#VORN Zone "; break;
  }
  out += target_text(rq);
  out += '\n';
  out += header_line();
  out += '\n';
  char line[kRecordLineMax + 1];
  for (const StarRecord& rec : answer.records) {
    const int n = format_record(line, rec, kTextEditFlags);
    out.append(line, static_cast<size_t>(n));
    out += '\n';
  }
  char summary[128];
  // When truncated, the summary names the cap in force beside the full match count, e.g.
  // "#+++Truncated to 500 out of 812 matches (4033 tested)".
  if (answer.truncated) {
    snprintf(summary, sizeof summary, "#+++Truncated to %d out of %ld matches (%ld tested)\n", rq.max_records,
             static_cast<long>(answer.matches), static_cast<long>(answer.tested));
  } else {
    snprintf(summary, sizeof summary, "#--- %ld matches (%ld tested)\n", static_cast<long>(answer.matches),
             static_cast<long>(answer.tested));
  }
  out += summary;
}

}  // namespace vorn
