/*
 * Provides one zone-1 catalogue built lazily once per test program, plus helpers that split output
 * into lines and classify the lines of standard error and standard output. zone1 writes the same
 * configuration twice: once with zone 1 marked as a long zone, where it keeps only the file bytes,
 * and once without, where it keeps the folder, the file bytes and the generator's stars.
 */
#include "e2e/hostile_catalogue.h"

#include "support/test_support.h"
#include "tools/mkcat/generator.h"

namespace vorn {

const Zone1Fixture& zone1() {
  // Both are function-local statics, so dir lives as long as f, and root keeps pointing at a
  // folder that still exists. The lambda runs only on the first call.
  static TempDir dir;
  static const Zone1Fixture f = [] {
    Zone1Fixture z;
    GenConfig cfg;
    cfg.zones = {1};
    cfg.auto_long = false;
    cfg.empty_slots = {20, 21};
    TempDir scratch;
    cfg.long_zones = {1};
    write_catalogue(cfg, scratch.path);
    z.bytes18 = read_file(scratch.path + "/z001.bin");
    // After long_zones is cleared, the catalogue left under root is the one written without the
    // long zone, and bytes17 holds that file.
    cfg.long_zones.clear();
    write_catalogue(cfg, dir.path);
    z.root = dir.path;
    z.bytes17 = read_file(dir.path + "/z001.bin");
    z.stars = zone_stars(cfg, 1);
    return z;
  }();
  return f;
}

// Splits on '\n'. A final newline adds no empty line, empty text gives no lines, and two newlines
// in a row give one empty line.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  return lines;
}

// Empty error text counts as only messages. Any line other than the three prefixes or the one
// quoted line makes the answer false.
bool only_messages(const std::string& err) {
  for (const std::string& line : lines_of(err)) {
    const bool known = line.rfind("****", 0) == 0 || line.rfind("++++", 0) == 0 || line.rfind("    (", 0) == 0 ||
                       line == "\"#VORN1-17#12-1234(80chunks)#1998#750: Z\"";
    if (!known) return false;
  }
  return true;
}

// Every line that does not start with '#' is counted, and that includes empty lines.
int record_lines(const std::string& out) {
  int n = 0;
  for (const std::string& line : lines_of(out)) {
    if (line.empty() || line[0] != '#') ++n;
  }
  return n;
}

}  // namespace vorn
