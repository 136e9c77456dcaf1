#include "store/motion_bound.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <cstdlib>
#include <iterator>
#include <limits>

#include "store/record_decode.h"
#include "store/store_internal.h"

int32_t chunk_motion_bound(const ChunkTables& tables) {
  int64_t bound = kDirectPmBound;
  // The motion an entry decodes to, with the same unsigned arithmetic as the
  // decoder, so that an entry that wraps is bounded by what records get.
  auto widen = [&bound](uint32_t stored) {
    const int32_t motion = static_cast<int32_t>(stored - static_cast<uint32_t>(kPmBias));
    const int64_t size = std::llabs(static_cast<int64_t>(motion));
    if (size > bound) bound = size;
  };
  for (int i = 0; i < tables.pm32_count; ++i) widen(load_be32u(tables.pm_table32 + kPm32EntryBytes * i));
  for (int i = 0; i < tables.pm16_count; ++i) {
    widen(static_cast<uint32_t>(static_cast<int32_t>(load_be16s(tables.pm_table16 + kPm16EntryBytes * i))));
  }
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(bound > kMax ? kMax : bound);
}

int32_t slot_motion_bound(int n, int k) {
  if (n < 1 || n > kZoneCount || k < 0 || k >= kChunkSlots) return kDirectPmBound;
  int32_t& known = store.slot_pm_bound[n][k];
  if (known > 0) return known;
  // A slot that cannot be read adds nothing: a walk cannot read its stars
  // either, and reports it.
  int32_t bound = kDirectPmBound;
  if (!store_ready()) store_init();
  // The head of a chunk holds its side tables; the records stay unread. In
  // an 18-byte zone chunk 0 serves every slot.
  if (vorn_zopen(n) == 0 && load_chunk_untraced(k, kReadHead) == kChunkLoaded) {
    bound = std::max(bound, chunk_motion_bound(store.tables));
    if (store.record_length == kRecordLength18) {
      std::fill(std::begin(store.slot_pm_bound[n]), std::end(store.slot_pm_bound[n]), bound);
    }
  }
  known = bound;
  return bound;
}

namespace {

bool zone_file_present(int n) {
  if (store.root == nullptr) return false;
  std::string path = std::string(store.root) + "/z";
  char digits[8];
  std::snprintf(digits, sizeof digits, "%03d", n);
  path += digits;
  path += ".bin";
  return access(path.c_str(), F_OK) == 0;
}

}  // namespace

int32_t zone_motion_bound(int n) {
  if (n < 1 || n > kZoneCount) return kDirectPmBound;
  if (store.zone_pm_bound[n] > 0) return store.zone_pm_bound[n];
  int32_t bound = kDirectPmBound;
  if (!store_ready()) store_init();
  // Every zone is asked, near the target or not. A zone file that is not
  // there has no stars that could come in, and is reported only if a walk
  // needs it; one that is there but cannot be opened is reported here. Its
  // slots count with the direct bound.
  if (!zone_file_present(n) || vorn_zopen(n) != 0) {
    std::fill(std::begin(store.slot_pm_bound[n]), std::end(store.slot_pm_bound[n]), kDirectPmBound);
  } else {
    for (int k = 0; k < kChunkSlots; ++k) bound = std::max(bound, slot_motion_bound(n, k));
  }
  store.zone_pm_bound[n] = bound;
  return bound;
}
