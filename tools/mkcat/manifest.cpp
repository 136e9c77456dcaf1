/*
 * Writes and verifies the manifest that lists each zone file's size, star count and SHA-256.
 * manifest_entry hashes a file's bytes and counts its stars from the chunk index and chunk
 * headers; write_manifest builds one line per zone from given entries or from the files on disk
 * and hands the text to replace_file, which swaps it in through a temporary file and a rename.
 * verify_manifest parses the existing text with read_manifest and compares each requested zone
 * with a fresh manifest_entry. Entries live in vectors indexed by zone number with slot 0 unused,
 * and an entry whose zone is 0 means the zone is absent.
 */
#include "tools/mkcat/manifest.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/console.h"
#include "store/store.h"
#include "tools/mkcat/sha256.h"

namespace vorn {

namespace {

// First line of every written manifest; read_manifest skips it, as it skips any line starting with
// #.
constexpr char kHeading[] = "# VORN1 catalogue manifest: zone file, bytes, stars, SHA-256\n";

std::string zone_name(int zone) {
  char name[16];
  // Three digits with leading zeros, e.g. zone 7 gives z007.bin.
  snprintf(name, sizeof name, "z%03d.bin", zone);
  return name;
}

// Writes all of n bytes to fd, going on after interruptions; false with
// errno set when a write fails.
bool write_all(int fd, const uint8_t* bytes, size_t n) {
  size_t done = 0;
  while (done < n) {
    ssize_t w = write(fd, bytes + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) return false;
    // A write of zero bytes would otherwise loop forever, so it is reported as EIO.
    if (w == 0) {
      errno = EIO;
      return false;
    }
    done += static_cast<size_t>(w);
  }
  return true;
}

// The whole file; 0, 1 when there is none, -1 after a message when it
// cannot be read.
int read_whole(const std::string& path, std::vector<uint8_t>& bytes) {
  // Cleared first so that a file of zero bytes leaves the vector empty rather than holding the
  // previous file.
  bytes.clear();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // A missing file is not an error here; callers skip it or report it themselves.
    if (errno == ENOENT) return 1;
    fprintf(stderr, "****Can't read %s: %s\n", path.c_str(), strerror(errno));
    return -1;
  }
  // Read in 64 KiB pieces and appended, so the whole file ends up in memory.
  uint8_t buffer[1 << 16];
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      fprintf(stderr, "****Can't read %s: %s\n", path.c_str(), strerror(errno));
      close(fd);
      return -1;
    }
    if (got == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  close(fd);
  return 0;
}

// Big-endian 32-bit read; the caller keeps at + 3 within b.
uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at]) << 24 | static_cast<uint32_t>(b[at + 1]) << 16 |
         static_cast<uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

// Stars counted from the chunk headers as the store counts them: the whole
// records between a chunk's records_offset and its chunk_length.
int64_t count_stars(const std::vector<uint8_t>& b) {
  if (b.size() < static_cast<size_t>(kHeaderBytes)) return -1;
  // The second character of the record-length field decides the width: '8' gives 18-byte records,
  // anything else 17.
  const int r = b[kRecordLengthAt + 1] == '8' ? kRecordLength18 : kRecordLength17;
  int64_t stars = 0;
  for (int k = 0; k < kChunkSlots; ++k) {
    // Slot k runs from index entry k to entry k + 1, both read as signed 32-bit offsets into the
    // file; equal offsets mean an empty slot.
    const int64_t start = static_cast<int32_t>(be32(b, kIndexAt + 4 * static_cast<size_t>(k)));
    const int64_t end = static_cast<int32_t>(be32(b, kIndexAt + 4 * static_cast<size_t>(k) + 4));
    if (end == start) continue;
    // An offset outside the file, a reversed pair, or a span too short for a chunk header makes
    // the count -1 instead of reading out of bounds.
    if (start < kHeaderBytes || end < start || end > static_cast<int64_t>(b.size()) ||
        end - start < kChunkHeaderBytes) {
      return -1;
    }
    const int64_t length = static_cast<int32_t>(be32(b, static_cast<size_t>(start) + kChunkLengthAt));
    // records_offset is a signed big-endian 16-bit field.
    const int64_t offset = static_cast<int16_t>(b[static_cast<size_t>(start) + kRecordsOffsetAt] << 8 |
                                                b[static_cast<size_t>(start) + kRecordsOffsetAt + 1]);
    if (offset < kChunkHeaderBytes || length < offset || length > end - start) return -1;
    // Only whole records count; e.g. length 1724, offset 24 and 17-byte records give 1700 / 17 =
    // 100 stars.
    stars += (length - offset) / r;
  }
  return stars;
}

// The entries of dir's manifest by zone; false when there is none (or it
// cannot be read, after a message).
bool read_manifest(const std::string& dir, std::vector<ManifestEntry>& entries, bool* unreadable) {
  *unreadable = false;
  // Index 0 stays unused; a zone with no line keeps zone 0, which callers read as not listed.
  entries.assign(kZoneCount + 1, ManifestEntry{});
  std::vector<uint8_t> bytes;
  int got = read_whole(dir + "/" + kManifestName, bytes);
  // A missing manifest gives false with *unreadable false; a read error sets it true.
  if (got != 0) {
    *unreadable = got < 0;
    return false;
  }
  std::string text(bytes.begin(), bytes.end());
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    // Moves past the newline; a last line without one ends the loop, since at then exceeds the
    // size.
    at = end + 1;
    int zone = 0;
    long long size = 0, stars = 0;
    char digest[65] = {};
    if (line.empty() || line[0] == '#') continue;
    // Lines that lack any of the four fields or name a zone outside 1..kZoneCount are ignored, and
    // a second line for the same zone replaces the first; %64s stops at 64 characters, within the
    // 65-byte buffer.
    if (sscanf(line.c_str(), "z%3d.bin %lld %lld %64s", &zone, &size, &stars, digest) == 4 && zone >= 1 &&
        zone <= kZoneCount) {
      entries[static_cast<size_t>(zone)] = {zone, size, stars, digest};
    }
  }
  return true;
}

}  // namespace

bool replace_file(const std::string& dir, const std::string& path, const uint8_t* bytes, size_t n) {
  std::string temp = path + ".XXXXXX";
  // mkstemp replaces the six X characters in place, so temp then holds the real name, in the same
  // folder as path, which keeps the rename within one file system.
  int fd = mkstemp(temp.data());
  if (fd < 0) {
    fprintf(stderr, "****Can't write %s: %s\n", path.c_str(), strerror(errno));
    return false;
  }
  // mkstemp makes the file private; the file gets the usual permissions.
  const mode_t mask = umask(0);
  umask(mask);
  bool written = fchmod(fd, 0644 & ~mask) == 0 && write_all(fd, bytes, n) && fsync(fd) == 0;
  // errno is saved before close, which could change it.
  int err = errno;
  if (close(fd) != 0 && written) {
    written = false;
    err = errno;
  }
  // The rename runs only after the data is synced, so path holds either the old bytes or the
  // complete new ones.
  if (written && rename(temp.c_str(), path.c_str()) != 0) {
    written = false;
    err = errno;
  }
  if (!written) {
    unlink(temp.c_str());
    fprintf(stderr, "****Can't write %s: %s\n", path.c_str(), strerror(err));
    return false;
  }
  // The rename itself reaches the disk with the folder.
  int dir_fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    fsync(dir_fd);
    close(dir_fd);
  }
  return true;
}

ManifestEntry manifest_entry(int zone, const std::vector<uint8_t>& bytes) {
  Sha256 h;
  sha256_start(&h);
  sha256_add(&h, bytes.data(), bytes.size());
  // The digest covers every byte; stars is -1 when count_stars finds the layout damaged.
  return {zone, static_cast<int64_t>(bytes.size()), count_stars(bytes), sha256_hex(&h)};
}

int write_manifest(const std::string& dir, std::vector<ManifestEntry> known) {
  std::vector<ManifestEntry> all(kZoneCount + 1);
  // Given entries are used as they stand; zones not given are read from dir.
  for (const ManifestEntry& e : known) all[static_cast<size_t>(e.zone)] = e;
  std::string text = kHeading;
  std::vector<uint8_t> bytes;
  int files = 0;
  for (int z = 1; z <= kZoneCount; ++z) {
    ManifestEntry& e = all[static_cast<size_t>(z)];
    if (e.zone == 0) {
      const int got = read_whole(dir + "/" + zone_name(z), bytes);
      // A read error aborts the whole manifest; a missing file just leaves its zone out.
      if (got < 0) return -1;
      if (got > 0) continue;
      e = manifest_entry(z, bytes);
    }
    // One uncountable file stops the write before the old manifest is touched.
    if (e.stars < 0) {
      fprintf(stderr, "****Can't count the stars of %s/%s: its chunk index or a chunk header is damaged\n",
              dir.c_str(), zone_name(z).c_str());
      return -1;
    }
    ++files;
    char line[160];
    snprintf(line, sizeof line, "%s %" PRId64 " %" PRId64 " %s\n", zone_name(z).c_str(), e.bytes, e.stars,
             e.sha256.c_str());
    text += line;
  }
  // With no zone file to name, no manifest is written.
  if (files == 0) {
    fprintf(stderr, "****No zone file in %s to name in a manifest\n", dir.c_str());
    return -1;
  }
  const std::string path = dir + "/" + kManifestName;
  return replace_file(dir, path, reinterpret_cast<const uint8_t*>(text.data()), text.size()) ? 0 : -1;
}

int verify_manifest(const std::string& dir, const std::vector<int>& zones) {
  std::vector<ManifestEntry> listed;
  bool unreadable = false;
  if (!read_manifest(dir, listed, &unreadable)) {
    // Both an unreadable and an absent manifest return -1; only the absent case prints the "not
    // verified" line.
    if (unreadable) return -1;
    out_printf("manifest: not verified, %s holds no %s (vorn-mkcat --write-manifest writes one)\n", dir.c_str(),
           kManifestName);
    out_flush();
    return -1;
  }
  int differ = 0;
  std::string names;
  std::vector<uint8_t> bytes;
  for (int z : zones) {
    const std::string name = zone_name(z);
    const ManifestEntry& want = listed[static_cast<size_t>(z)];
    const int got = read_whole(dir + "/" + name, bytes);
    std::string why;
    if (got < 0) {
      why = "can't be read";
    } else if (want.zone == 0) {
      // A zone absent from both the folder and the manifest is not counted as a difference.
      if (got > 0) continue;  // neither in the folder nor in the manifest
      why = "is not in the manifest";
    } else if (got > 0) {
      why = "is missing";
    } else {
      const ManifestEntry have = manifest_entry(z, bytes);
      char text[256] = "";
      // Size is compared first, then digest, then stars, and only the first difference found is
      // reported.
      if (have.bytes != want.bytes) {
        snprintf(text, sizeof text, "holds %" PRId64 " bytes, the manifest says %" PRId64, have.bytes, want.bytes);
      } else if (have.sha256 != want.sha256) {
        snprintf(text, sizeof text, "has SHA-256 %s, the manifest says %s", have.sha256.c_str(), want.sha256.c_str());
      } else if (have.stars != want.stars) {
        snprintf(text, sizeof text, "holds %" PRId64 " stars, the manifest says %" PRId64, have.stars, want.stars);
      }
      why = text;
    }
    if (why.empty()) continue;
    err_printf("****Manifest: %s %s\n", name.c_str(), why.c_str());
    ++differ;
    names += " " + name;
  }
  if (differ == 0) {
    // The count is of the zones asked for, including any skipped as absent from both folder and
    // manifest.
    out_printf("manifest: %zu zone files match %s\n", zones.size(), kManifestName);
  } else {
    // The + 1 drops the space that leads the list of names.
    out_printf("manifest: %d zone files differ from %s (%s)\n", differ, kManifestName, names.c_str() + 1);
  }
  out_flush();
  return differ;
}

}  // namespace vorn
