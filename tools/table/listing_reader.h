// Reading a listing line by line with its framing.
//
// A line on its own cannot say whether it is vorn's or an echoed input
// comment: vorn echoes every input line that begins with punctuation, so a
// comment may read "#Center: 0 -89.99", "#--- 3 matches (9 tested)" or
// "# sorted by VOmag". Only the framing tells them apart: a target line is
// directly followed by its column header line, a column header line
// directly follows its target line, and a target has one summary line, the
// first after its header. Every other line that begins with punctuation is
// a comment.
#pragma once

#include <istream>
#include <string>

#include "tools/table/listing.h"

namespace vorn {

struct ListingLine {
  long number = 0;        // from 1
  LineKind kind = LineKind::blank;
  std::string_view text;  // stripped of prompts; valid until the next read
  ListingLayout layout;   // header lines
  TargetInfo target;      // target lines
};

struct ListingReader {
  std::istream* in = nullptr;
  std::string line;           // the line handed out last
  std::string ahead[2];       // the lines after it, once read
  int ahead_count = 0;
  long count = 0;             // lines read from the stream
  bool after_target = false;  // the line handed out last was a target line
  bool summary_due = false;   // a header was met and its summary not yet
};

// Reads the next line into *out with its kind decided by the framing.
// Returns false at the end of the input or after a read error (in->bad()).
bool next_listing_line(ListingReader& reader, ListingLine* out);

}  // namespace vorn
