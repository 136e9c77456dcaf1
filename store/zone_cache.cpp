/*
 * Keeps one entry per zone number in store.cached, counted as held while its fd is non-negative.
 * keep_zone replaces an entry and clears its slot summaries, forget_cached_zone hands an fd back
 * unclosed, and drop_cached_zones closes every held file.
 */
#include "store/zone_cache.h"

#include <unistd.h>

namespace vorn {

const CachedZone* cached_zone(StoreState& store, int n) {
  if (n < 1 || n > kZoneCount || store.cached[n].fd < 0) return nullptr;
  return &store.cached[n];
}

void keep_zone(StoreState& store, int n, const CachedZone& zone) {
  if (n < 1 || n > kZoneCount) return;
  // A different file held for zone n is closed first; the same fd passed again stays open.
  if (store.cached[n].fd >= 0 && store.cached[n].fd != zone.fd) close(store.cached[n].fd);
  store.cached[n] = zone;
  // Summaries made for an earlier file must not carry over, so every slot starts empty.
  for (SlotSummary& s : store.cached[n].slots) s = SlotSummary{};
  store.cached[n].summarized = false;
}

CachedZone* open_cached_zone(StoreState& store) {
  const int n = store.zone;
  // The open zone counts as cached only when its fd is the very one the entry holds.
  if (n < 1 || n > kZoneCount || store.fd < 0 || store.cached[n].fd != store.fd) return nullptr;
  return &store.cached[n];
}

SlotSummary* open_zone_slot(StoreState& store, int k) {
  CachedZone* zone = open_cached_zone(store);
  return zone != nullptr && k >= 0 && k < kChunkSlots ? &zone->slots[k] : nullptr;
}

bool zone_is_cached(StoreState& store, int fd) {
  if (fd < 0) return false;
  for (const CachedZone& z : store.cached) {
    if (z.fd == fd) return true;
  }
  return false;
}

void forget_cached_zone(StoreState& store, int fd) {
  if (fd < 0) return;
  for (CachedZone& z : store.cached) {
    // Every entry holding fd is cleared, but none closes it.
    if (z.fd == fd) z.fd = -1;
  }
}

void drop_cached_zones(StoreState& store) {
  for (CachedZone& z : store.cached) {
    if (z.fd >= 0) close(z.fd);
    z.fd = -1;
  }
}

}  // namespace vorn
