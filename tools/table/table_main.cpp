// vorn-table: turns a vorn listing on standard input into one CSV, TSV or
// VOTable table on standard output.
//
// Exit statuses: 0 done; 1 command-line error; 2 the input is not a vorn
// listing (the message names the line); 3 the output cannot be written.
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

#include "tools/table/listing.h"
#include "tools/table/listing_reader.h"
#include "tools/table/table_writer.h"
#include "tools/common/options.h"

using namespace vorn;

namespace {

constexpr int kStatusUsage = 1;
constexpr int kStatusInput = 2;
constexpr int kStatusOutput = 3;

constexpr char kSynopsis[] = "vorn-table [options] < listing > table";

// next_option returns the index of the matching row, so this enum's order must be the same as the
// order of kOptions.
enum OptionRow { kOptFormat, kOptComments, kOptOriginal, kOptAddFrame, kOptionRows };

constexpr tools::OptionSpec kOptions[kOptionRows] = {
    {"--format", "-f", "csv|tsv|votable", "output format (default csv)"},
    {"--comments", "-c", nullptr, "keep comment and summary lines as metadata"},
    {"--original", "-o", nullptr,
     "also keep RA and Dec in vorn's notation (sexagesimal text or mas)"},
    {"--add-frame", "-a", "FRAME",
     "add galactic, ecliptic, fk4 or fk5 positions as two columns (repeatable)"},
};

// Accepts a frame name through parse_sky_frame and refuses ICRS like an unknown name. A frame
// given twice is kept once, so add_frames holds each distinct accepted frame at most once.
int add_frame(TableWriter& w, const char* value) {
  SkyFrame frame = SkyFrame::kIcrs;
  if (parse_sky_frame(value, &frame) != 0 || frame == SkyFrame::kIcrs) {
    std::fprintf(stderr, "****%s: unknown frame '%s' (galactic, ecliptic, fk4 or fk5)\n",
                 listing_tool_name, value);
    return -1;
  }
  for (int i = 0; i < w.add_frame_count; ++i) {
    if (w.add_frames[i] == frame) return 0;
  }
  w.add_frames[w.add_frame_count++] = frame;
  return 0;
}

// Returns -1 to go on, else the exit status.
int read_options(int argc, char** argv, TableWriter& w) {
  const tools::OptionTable table{listing_tool_name, kSynopsis, kOptions, kOptionRows};
  tools::ArgCursor cursor{argc, argv};
  while (true) {
    const char* value = nullptr;
    // A negative code other than the listed ones means the option parser has already printed its
    // error and the usage, so only the exit status is left to set.
    int row = tools::next_option(cursor, table, &value);
    switch (row) {
      case tools::kOptionsEnd:
        return -1;
      case kOptFormat:
        if (std::strcmp(value, "csv") == 0) {
          w.format = TableFormat::csv;
        } else if (std::strcmp(value, "tsv") == 0) {
          w.format = TableFormat::tsv;
        } else if (std::strcmp(value, "votable") == 0) {
          w.format = TableFormat::votable;
        } else {
          std::fprintf(stderr, "****%s: unknown format '%s' (csv, tsv or votable)\n",
                       listing_tool_name, value);
          return kStatusUsage;
        }
        break;
      case kOptComments:
        w.keep_meta = true;
        break;
      case kOptOriginal:
        w.original = true;
        break;
      case kOptAddFrame:
        if (add_frame(w, value) != 0) return kStatusUsage;
        break;
      case tools::kOptionsHelp:
        // Help or version text was written, so the run stops with success without reading any
        // input.
        return 0;
      case tools::kOptionsHelpUnwritten:
        return kStatusOutput;
      default:
        return kStatusUsage;
    }
  }
}

// The text is passed through "%s", so it is never taken as a format.
int input_error(long line_number, const char* what) {
  listing_error(line_number, "%s", what);
  return kStatusInput;
}

// Feeds the writer in listing order and returns the exit status. The first column header fixes the
// table's epoch and layout, and every later header must match both. The loop stops at the first
// input error with status 2.
int run(TableWriter& w) {
  ListingReader reader;
  reader.in = &std::cin;
  ListingLine line;
  TargetInfo target;
  ListingRecord rec;
  // The epoch of the current target's positions; one table holds one.
  std::string target_epoch;
  long epoch_line = 0;
  while (next_listing_line(reader, &line)) {
    long line_number = line.number;
    std::string_view text = line.text;
    switch (line.kind) {
      case LineKind::blank:
        break;
      case LineKind::target:
        // The target is kept until the next target line, because the rows and summaries that
        // follow refer to it. Clearing the epoch means a target without an "#Epoch:" note counts
        // as having no epoch.
        target = std::move(line.target);
        target_epoch.clear();
        break;
      case LineKind::header:
        // Notes come between a target line and its header, so the target's epoch is already known
        // when the first header fixes the table.
        if (!w.started) {
          w.epoch = target_epoch;
          epoch_line = line_number;
          writer_begin(w, line.layout, line_number);
        } else if (target_epoch != w.epoch) {
          listing_error(line_number,
                        "the epoch of the positions differs from that of line %ld; one table "
                        "holds the listing of one epoch",
                        epoch_line);
          return kStatusInput;
        } else if (!(line.layout == w.layout)) {
          listing_error(line_number,
                        "the column layout differs from that of line %ld; one table holds the "
                        "listing of one set of edit flags",
                        w.layout_line);
          return kStatusInput;
        }
        break;
      case LineKind::bad_header:
        return input_error(line_number, "a column header line of no layout vorn prints");
      case LineKind::summary:
        writer_meta(w, MetaKind::summary, text, target);
        break;
      case LineKind::note:
        // The epoch goes into the table's head; the ICRS centre of a target
        // read in another frame is kept like a comment.
        if (text.substr(0, kEpochNoteLabel.size()) == kEpochNoteLabel) {
          std::string_view rest = text.substr(kEpochNoteLabel.size());
          target_epoch = std::string(rest.substr(0, rest.find(' ')));
        } else {
          writer_meta(w, MetaKind::comment, text, target);
        }
        break;
      case LineKind::comment:
        writer_meta(w, MetaKind::comment, text, target);
        break;
      case LineKind::record:
        if (!w.started) return input_error(line_number, "a record line before any column header line");
        // parse_record has already printed the message.
        if (parse_record(text, w.layout, line_number, &rec) != 0) return kStatusInput;
        writer_row(w, target, rec);
        break;
    }
  }
  // next_listing_line also returns false on a read error, and bad() tells that apart from the end
  // of the input.
  if (std::cin.bad()) {
    std::fprintf(stderr, "****%s: cannot read the input after line %ld\n", listing_tool_name,
                 reader.count);
    return kStatusInput;
  }
  // An input with no column header line, an empty one included, is refused with status 2 and
  // writes no table.
  if (!w.started) {
    std::fprintf(stderr, "****%s: the input holds no column header line of a vorn listing\n",
                 listing_tool_name);
    return kStatusInput;
  }
  return writer_end(w) == 0 ? 0 : kStatusOutput;
}

}  // namespace

int main(int argc, char** argv) {
  // Set before the options are read, so that every message names the tool.
  listing_tool_name = "vorn-table";
  // Unsyncing the C++ streams from C stdio lets std::cin read faster.
  std::ios::sync_with_stdio(false);
  TableWriter w;
  int status = read_options(argc, argv, w);
  if (status >= 0) return status;
  return run(w);
}
