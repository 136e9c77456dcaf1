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

namespace vorn {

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

namespace {

// The chunk header and the two motion tables, at their largest.
constexpr int kMotionHeadBytes = kChunkHeaderBytes + kMaxTableCount * (kPm32EntryBytes + kPm16EntryBytes);

// chunk_motion_bound of chunk k of the open zone, read from the file
// without loading the chunk: its header and motion tables only, which is
// all the bound needs, for every chunk of the catalogue once per run. A
// chunk whose tables do not lie within its extent is one that no walk can
// read either; it counts with the direct bound.
int32_t read_chunk_motion_bound(StoreState& store, int k) {
  const int32_t* index = store.header.chunk_offsets;
  const int64_t start = index[k];
  const int64_t extent = static_cast<int64_t>(index[k + 1]) - index[k];
  if (start < 0 || extent < kChunkHeaderBytes) return kDirectPmBound;
  uint8_t head[kMotionHeadBytes];
  const int64_t want = std::min<int64_t>(extent, kMotionHeadBytes);
  if (store_read_at(store.fd, head, static_cast<size_t>(want), start) != want) return kDirectPmBound;
  ChunkTables tables{};
  tables.pm32_count = head[kPm32CountAt];
  tables.pm16_count = head[kPm16CountAt];
  const int64_t tables_end = kChunkHeaderBytes + int64_t{kPm32EntryBytes} * tables.pm32_count +
                             int64_t{kPm16EntryBytes} * tables.pm16_count;
  if (tables_end > want) return kDirectPmBound;
  tables.pm_table32 = head + kChunkHeaderBytes;
  tables.pm_table16 = tables.pm_table32 + kPm32EntryBytes * tables.pm32_count;
  return chunk_motion_bound(tables);
}

}  // namespace

int32_t slot_motion_bound(StoreState& store, int n, int k) {
  if (n < 1 || n > kZoneCount || k < 0 || k >= kChunkSlots) return kDirectPmBound;
  int32_t& known = store.slot_pm_bound[n][k];
  if (known > 0) return known;
  // A slot that cannot be read adds nothing: a walk cannot read its stars
  // either, and reports it.
  int32_t bound = kDirectPmBound;
  if (!store_ready(store)) store_init(store);
  if (vorn_zopen(store, n) == 0) {
    // In an 18-byte zone chunk 0 serves every slot.
    const bool one_chunk = store.record_length == kRecordLength18;
    bound = std::max(bound, read_chunk_motion_bound(store, one_chunk ? 0 : k));
    if (one_chunk) std::fill(std::begin(store.slot_pm_bound[n]), std::end(store.slot_pm_bound[n]), bound);
  }
  known = bound;
  return bound;
}

namespace {

bool zone_file_present(StoreState& store, int n) {
  if (store.root == nullptr) return false;
  std::string path = std::string(store.root) + "/z";
  char digits[8];
  std::snprintf(digits, sizeof digits, "%03d", n);
  path += digits;
  path += ".bin";
  return access(path.c_str(), F_OK) == 0;
}

}  // namespace

int32_t zone_motion_bound(StoreState& store, int n) {
  if (n < 1 || n > kZoneCount) return kDirectPmBound;
  if (store.zone_pm_bound[n] > 0) return store.zone_pm_bound[n];
  int32_t bound = kDirectPmBound;
  if (!store_ready(store)) store_init(store);
  // Every zone is asked, near the target or not. A zone file that is not
  // there has no stars that could come in, and is reported only if a walk
  // needs it; one that is there but cannot be opened is reported here. Its
  // slots count with the direct bound.
  if (!zone_file_present(store, n) || vorn_zopen(store, n) != 0) {
    std::fill(std::begin(store.slot_pm_bound[n]), std::end(store.slot_pm_bound[n]), kDirectPmBound);
  } else {
    for (int k = 0; k < kChunkSlots; ++k) bound = std::max(bound, slot_motion_bound(store, n, k));
  }
  store.zone_pm_bound[n] = bound;
  return bound;
}

}  // namespace vorn
