// The fixture of the hostile-input tests: zone 1 of the synthetic catalogue,
// and checks of what a run prints whatever it was given.
#pragma once

#include <string>
#include <vector>

#include "core/record.h"

namespace vorn {

// Zone 1 as a 17-byte file: 908 stars in 78 chunk slots, of which slots 20
// and 21 are empty, as the numbering agrees. Written once per process.
struct Zone1Fixture {
  std::string root;                // a catalogue root holding z001.bin alone
  std::string bytes17;             // that file's bytes
  std::string bytes18;             // the same zone in 18-byte records
  std::vector<StarRecord> stars;   // its stars in file order
};
const Zone1Fixture& zone1();

// The lines of a text, without their line ends.
std::vector<std::string> lines_of(const std::string& text);

// Every line of a run's standard error is one of the tool's messages: a
// "****" or "++++" line, the header text after a bad number, or the magic
// quoted after a bad header.
bool only_messages(const std::string& err);

// The record lines of a run's standard output: the lines that are not
// comment lines.
int record_lines(const std::string& out);

}  // namespace vorn
