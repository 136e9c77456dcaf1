// Reading a listing line by line with its framing.
//
// A line on its own cannot say whether it is vorn's or an echoed input
// comment: vorn echoes every input line that begins with punctuation, so a
// comment may read "#Center: 0 -89.99", "#--- 3 matches (9 tested)" or
// "# sorted by VOmag". Only the framing tells them apart: a target line is
// directly followed by its column header line, a column header line
// directly follows its target line, and a target has one summary line, the
// first after its header. vorn --epoch and --frame put up to two notes
// between a target line and its header ("#Epoch: J2016.000", "#ICRS Center:
// RA Dec"); they belong to the framing too. Every other line that begins
// with punctuation is a comment.
#pragma once

#include <istream>
#include <string>
#include <string_view>

#include "tools/table/listing.h"

namespace vorn {

struct ListingLine {
  long number = 0;        // from 1
  LineKind kind = LineKind::blank;
  std::string_view text;  // stripped of prompts; valid until the next read
  ListingLayout layout;   // header lines
  TargetInfo target;      // target lines
};

// The notes, the header and the record after a damaged header.
constexpr int kMaxTargetNotes = 2;
constexpr int kReaderAhead = kMaxTargetNotes + 2;

// The labels of the notes of a target.
constexpr std::string_view kEpochNoteLabel = "#Epoch: ";
constexpr std::string_view kIcrsCenterNoteLabel = "#ICRS Center: ";

struct ListingReader {
  std::istream* in = nullptr;
  std::string line;           // the line handed out last
  std::string ahead[kReaderAhead];  // the lines after it, once read
  int ahead_count = 0;
  long count = 0;             // lines read from the stream
  bool after_target = false;  // the line handed out last was a target line or one of its notes
  bool summary_due = false;   // a header was met and its summary not yet
};

// Reads the next line into *out with its kind decided by the framing.
// Returns false at the end of the input or after a read error (in->bad()).
bool next_listing_line(ListingReader& reader, ListingLine* out);

}  // namespace vorn
