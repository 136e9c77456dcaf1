// Opening a zone file: the header's magic, record length, zone number and
// chunk index.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/console.h"
#include "store/store_internal.h"
#include "store/zone_cache.h"

namespace vorn {

namespace {

constexpr char kCarriageReturn = '\r';
constexpr int kMagicTailAt = 9;  // byte 8 is left out of the comparison

// A decimal number as the header holds it: leading blanks, an optional sign,
// then digits up to the first non-digit. Values beyond the int range are
// clamped, so that a long run of digits cannot overflow.
int parse_header_decimal(const char* s) {
  while (*s == ' ' || *s == '\t') ++s;
  bool negative = false;
  if (*s == '+' || *s == '-') negative = *s++ == '-';
  long long value = 0;
  for (; *s >= '0' && *s <= '9'; ++s) {
    if (value <= INT_MAX) value = value * 10 + (*s - '0');
  }
  if (value > INT_MAX) value = INT_MAX;
  return static_cast<int>(negative ? -value : value);
}

}  // namespace

namespace {

bool magic_matches(const uint8_t* header) {
  return memcmp(header, kMagic17, kRecordLengthAt + 1) == 0 &&
         memcmp(header + kMagicTailAt, kMagic17 + kMagicTailAt, kMagicBytes - kMagicTailAt) == 0;
}

// The header text: bytes 0..79 up to the first carriage return or zero byte.
void keep_header_text(StoreState& store, const uint8_t* header) {
  int n = 0;
  while (n < kHeaderTextBytes && header[n] != kCarriageReturn && header[n] != '\0') ++n;
  memcpy(store.header.text, header, static_cast<size_t>(n));
  store.header.text[n] = '\0';
}

void drop_file(StoreState& store, int fd) {
  close(fd);
  store.header.text[0] = '\0';
}

// Opens `path` for reading; when descriptors run out, the cached zones give
// theirs back and the open is tried once more. Without O_NONBLOCK a pipe put
// where a zone file belongs would hold the run in open() until some writer
// came; with it, the pipe yields no header and is refused. Regular files are
// not affected.
int open_zone_file(StoreState& store, const char* path) {
  constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
  int fd = open(path, kFlags);
  if (fd < 0 && (errno == EMFILE || errno == ENFILE)) {
    drop_cached_zones(store);
    fd = open(path, kFlags);
  }
  return fd;
}

// Makes cached zone n the open zone, as vorn_fopen makes a zone from its file.
void reopen_cached_zone(StoreState& store, int n, const CachedZone& kept) {
  if (verbose(store)) trace_printf("#...vorn_fopen(%s)\n", store.path);
  close_zone(store, "****");
  store.fd = kept.fd;
  store.file_size = kept.file_size;
  store.header = kept.header;
  store.record_length = kept.record_length;
  store.zone = static_cast<int16_t>(n);
}

}  // namespace

int vorn_fopen(StoreState& store, const char* path) {
  if (verbose(store)) trace_printf("#...vorn_fopen(%s)\n", path);
  if (store.root == nullptr && store_init(store) != 0) return -1;

  close_zone(store, "****");

  int fd = open_zone_file(store, path);
  if (fd < 0) {
    report_system_error(store, "****", path);
    return -1;
  }
  uint8_t header[kHeaderBytes];
  ssize_t got = store_read_fully(fd, header, sizeof header);
  if (got < 0) {
    report_system_error(store, "****", path);
    drop_file(store, fd);
    return -1;
  }
  // An empty file is reported like a short one: with no system error behind
  // it, the system's report would read "Success".
  if (got < kHeaderBytes || !magic_matches(header)) {
    err_printf("****File %s: got %d/%d bytes, magic should start by\n\"%s\"\n", path, static_cast<int>(got),
               kHeaderBytes, kMagic17);
    count_catalogue_fault(store);
    drop_file(store, fd);
    return -1;
  }
  keep_header_text(store, header);

  // Only 17 and 18 are record lengths of the format; anything else would make
  // decoding read records of the wrong size.
  int record_length = parse_header_decimal(reinterpret_cast<const char*>(header) + kRecordLengthAt);
  if (record_length != kRecordLength17 && record_length != kRecordLength18) {
    err_printf("****File %s: record length %d, should be %d or %d\n", path, record_length, kRecordLength17,
               kRecordLength18);
    count_catalogue_fault(store);
    drop_file(store, fd);
    return -1;
  }
  // The zone number sets the SPD base of every record; outside 1..169 it
  // would name no band of the catalogue.
  int zone = parse_header_decimal(store.header.text + kZoneTextAt + 1);
  if (zone < 1 || zone > kZoneCount) {
    err_printf("****File %s: zone %d in its header, should be 1 to %d\n", path, zone, kZoneCount);
    count_catalogue_fault(store);
    drop_file(store, fd);
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    report_system_error(store, "****", path);
    drop_file(store, fd);
    return -1;
  }

  store.fd = fd;
  store.file_size = st.st_size;
  store.zone = static_cast<int16_t>(zone);
  store.record_length = static_cast<uint8_t>(record_length);
  for (int k = 0; k < kIndexEntries; ++k) {
    store.header.chunk_offsets[k] = load_be32s(header + kIndexAt + 4 * k);
  }
  return 0;
}

int vorn_zopen(StoreState& store, int n) {
  if (verbose(store)) trace_printf("#...vorn_zopen(z%03d)\n", n);
  if (store.root == nullptr && store_init(store) != 0) return -1;
  // Only an open zone can match: with none open, zone is -1, and a request
  // for zone -1 must fail on its file like any other zone that does not exist.
  if (store.zone > 0 && n == store.zone) return 0;
  snprintf(store.path, store.path_capacity, "%s/z%03d.bin", store.root, n);
  if (const CachedZone* kept = cached_zone(store, n)) {
    reopen_cached_zone(store, n, *kept);
    return 0;
  }
  // A zone number outside 1..169 is the user's error, not the catalogue's:
  // its file is looked for all the same, and reported, but not counted.
  const bool catalogue_zone = n >= 1 && n <= kZoneCount;
  const int32_t faults = catalogue_fault_count(store);
  if (vorn_fopen(store, store.path) != 0) {
    if (!catalogue_zone) forgive_catalogue_faults(store, faults);
    return -1;
  }
  // The walk moves from zone n to zone n+1 by number; a file holding another
  // zone would send it back and round for ever.
  if (store.zone != n) {
    err_printf("****File %s: zone %d in its header, should be %d\n", store.path, store.zone, n);
    if (catalogue_zone) count_catalogue_fault(store);
    store_close(store);
    return -1;
  }
  CachedZone kept;
  kept.fd = store.fd;
  kept.file_size = store.file_size;
  kept.header = store.header;
  kept.record_length = store.record_length;
  keep_zone(store, n, kept);
  return 0;
}

bool root_holds_zone_file(StoreState& store) {
  if (store.root == nullptr) return false;
  std::string path;
  char name[16];
  for (int n = 1; n <= kZoneCount; ++n) {
    snprintf(name, sizeof name, "/z%03d.bin", n);
    path.assign(store.root).append(name);
    if (access(path.c_str(), F_OK) == 0) return true;
  }
  return false;
}

}  // namespace vorn
