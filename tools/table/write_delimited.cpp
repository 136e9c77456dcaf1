// CSV (RFC 4180 quoting, "\n" line ends) and TSV. Metadata lines are
// written as comment lines beginning with "#", which common CSV readers can
// be told to skip; no data row ever begins with "#", since the first column
// is the target kind.
#include "tools/table/table_writer.h"

namespace vorn {

namespace {

char separator(const TableWriter& w) { return w.format == TableFormat::tsv ? '\t' : ','; }

bool needs_quotes(std::string_view text) {
  if (text.empty()) return false;
  if (text.front() == ' ' || text.back() == ' ') return true;
  return text.find_first_of(",\"\r\n") != std::string_view::npos;
}

void append_csv_text(std::string& out, std::string_view text) {
  if (!needs_quotes(text)) {
    out.append(text);
    return;
  }
  out.push_back('"');
  for (char c : text) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

// TSV has no quoting: a tab or line end inside a text would split the
// cell, so each becomes a blank.
void append_tsv_text(std::string& out, std::string_view text) {
  for (char c : text) out.push_back(c == '\t' || c == '\n' || c == '\r' ? ' ' : c);
}

}  // namespace

void delimited_begin(TableWriter& w) {
  for (int i = 0; i < w.column_count; ++i) {
    if (i > 0) w.buffer.push_back(separator(w));
    w.buffer += kColumns[w.columns[i]].name;
  }
  w.buffer.push_back('\n');
}

void delimited_row(TableWriter& w, const Cell* cells) {
  for (int i = 0; i < w.column_count; ++i) {
    if (i > 0) w.buffer.push_back(separator(w));
    const Cell& cell = cells[i];
    if (cell.kind == Cell::kNumber) {
      append_fixed(w.buffer, cell.value);
    } else if (cell.kind == Cell::kText) {
      if (w.format == TableFormat::tsv) {
        append_tsv_text(w.buffer, cell.text);
      } else {
        append_csv_text(w.buffer, cell.text);
      }
    }
  }
  w.buffer.push_back('\n');
}

void delimited_meta(TableWriter& w, const MetaLine& meta) {
  if (meta.line.empty() || meta.line[0] != '#') w.buffer += "# ";
  for (char c : meta.line) w.buffer.push_back(c == '\n' || c == '\r' ? ' ' : c);
  w.buffer.push_back('\n');
  writer_flush(w, false);
}

}  // namespace vorn
