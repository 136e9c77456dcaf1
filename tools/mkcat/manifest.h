// The catalogue manifest: a text file beside the zone files naming each one
// with its size, its star count and its SHA-256, so that damage inside the
// records (which no structural check can see) is found after a copy. vorn
// itself never reads it.
//
//   # VORN1 catalogue manifest: zone file, bytes, stars, SHA-256
//   z001.bin 16246 908 3f1c...   (64 hexadecimal digits)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorn {

constexpr char kManifestName[] = "manifest.txt";

struct ManifestEntry {
  int zone = 0;
  int64_t bytes = 0;
  int64_t stars = 0;
  std::string sha256;
};

// The entry of a zone file's bytes; stars are counted from its chunk
// headers, -1 when they cannot be (a file too damaged to count).
ManifestEntry manifest_entry(int zone, const std::vector<uint8_t>& bytes);

// Writes dir/manifest.txt for the zones given and every other zone file
// found in dir, replacing the old manifest whole. Returns 0, or -1 after a
// "****" message.
int write_manifest(const std::string& dir, std::vector<ManifestEntry> known);

// Compares the zone files of `zones` in dir with dir's manifest. Prints
// "****Manifest ..." messages for each difference and one "manifest: ..."
// line on standard output. Returns the number of zone files that differ, or
// -1 when dir holds no manifest ("not verified").
int verify_manifest(const std::string& dir, const std::vector<int>& zones);

// Writes a temporary file in the folder and renames it over `path`: a failed
// write leaves the old file as it was, and a symbolic link named `path` is
// replaced, never written through. Returns false after a "****" message.
bool replace_file(const std::string& dir, const std::string& path, const uint8_t* bytes, size_t n);

}  // namespace vorn
