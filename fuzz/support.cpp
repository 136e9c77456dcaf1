/*
 * Helpers behind the fuzz harnesses. A temporary folder and an engine are each made on their first
 * call and then reused by every input in the process. Input bytes become either NUL-separated
 * argument texts or a zone file written into that folder. The store must be rooted at the folder,
 * through root_store_in_temp_dir, before place_zone_file writes there; otherwise the store looks
 * somewhere else. Any failed check ends the process through fuzz_fail.
 */
#include "support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/parse.h"
#include "core/record.h"
#include "core/settings.h"
#include "core/console.h"
#include "core/run_state.h"
#include "query/engine_context.h"
#include "store/store.h"

namespace vorn {

void fuzz_fail(const char* file, int line, const char* what) {
  fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
  abort();
}

const std::string& fuzz_temp_dir() {
  static const std::string dir = [] {
    // mkdtemp rewrites the six X's in place, so the template is copied into a writable,
    // NUL-terminated buffer. The static initializer runs the lambda only once.
    std::string tmpl = (std::filesystem::temp_directory_path() / "vorn-fuzz-XXXXXX").string();
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) fuzz_fail(__FILE__, __LINE__, "mkdtemp");
    return std::string(name.data());
  }();
  return dir;
}

Engine& fuzz_engine() {
  static Engine* const engine = [] {
    Engine* made = engine_create(nullptr);
    if (made == nullptr) fuzz_fail(__FILE__, __LINE__, "engine_create");
    return made;
  }();
  return *engine;
}

void reset_fuzz_engine() {
  engine_reset(fuzz_engine());
  out_take_buffered();
}

std::vector<std::string> split_at_nul(const uint8_t* data, size_t size) {
  // The list starts with one empty text. Empty input therefore gives a single empty argument, and
  // "a\0\0b" gives "a", "", "b".
  std::vector<std::string> texts(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\0') {
      texts.emplace_back();
    } else {
      texts.back().push_back(static_cast<char>(data[i]));
    }
  }
  return texts;
}

namespace {

constexpr size_t kZoneDigitsAt = 39;  // the zone number follows the "Z" at byte 38

int zone_named(const uint8_t* data, size_t size) {
  int zone = 0;
  size_t at = kZoneDigitsAt;
  while (at < size && at < kZoneDigitsAt + 3 && data[at] >= '0' && data[at] <= '9') zone = zone * 10 + (data[at++] - '0');
  return zone >= 1 && zone <= kZoneCount ? zone : 1;
}

void write_zone(const std::string& path, const uint8_t* data, size_t size) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  FUZZ_CHECK(fd >= 0);
  size_t done = 0;
  // write may take fewer bytes than it was given, so the loop continues from where it stopped.
  // Requiring w > 0 keeps a zero-byte write from spinning forever.
  while (done < size) {
    ssize_t w = write(fd, data + done, size - done);
    FUZZ_CHECK(w > 0);
    done += static_cast<size_t>(w);
  }
  close(fd);
}

}  // namespace

void root_store_in_temp_dir() {
  StoreState& store = fuzz_engine().store_state;
  setenv("VORNroot", fuzz_temp_dir().c_str(), 1);
  FUZZ_CHECK(store_init(store) == 0);
}

int place_zone_file(const uint8_t* data, size_t size) {
  StoreState& store = fuzz_engine().store_state;
  static std::string last_path;
  // Closed before any file under the root changes, so the store cannot keep the previous input's
  // zone open.
  store_close(store);
  const int zone = zone_named(data, size);
  char name[32];
  snprintf(name, sizeof name, "/z%03d.bin", zone);
  const std::string path = fuzz_temp_dir() + name;
  // Only one zone file stays under the root. An input naming another zone deletes the previous
  // file, and the same zone is overwritten through O_TRUNC.
  if (!last_path.empty() && last_path != path) unlink(last_path.c_str());
  last_path = path;
  write_zone(path, data, size);
  return zone;
}

int32_t value_at(const uint8_t* data, size_t size, size_t at) {
  // With fewer than four bytes from at onward, the result is 0; reading at 404 needs at least 408
  // bytes.
  if (at + 4 > size) return 0;
  return static_cast<int32_t>(static_cast<uint32_t>(data[at]) << 24 | static_cast<uint32_t>(data[at + 1]) << 16 |
                              static_cast<uint32_t>(data[at + 2]) << 8 | data[at + 3]);
}

}  // namespace vorn
