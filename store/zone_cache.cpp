#include "store/zone_cache.h"

#include <unistd.h>

namespace vorn {

const CachedZone* cached_zone(int n) {
  if (n < 1 || n > kZoneCount || store.cached[n].fd < 0) return nullptr;
  return &store.cached[n];
}

void keep_zone(int n, const CachedZone& zone) {
  if (n < 1 || n > kZoneCount) return;
  if (store.cached[n].fd >= 0 && store.cached[n].fd != zone.fd) close(store.cached[n].fd);
  store.cached[n] = zone;
  for (SlotSummary& s : store.cached[n].slots) s = SlotSummary{};
  store.cached[n].summarized = false;
}

CachedZone* open_cached_zone() {
  const int n = store.zone;
  if (n < 1 || n > kZoneCount || store.fd < 0 || store.cached[n].fd != store.fd) return nullptr;
  return &store.cached[n];
}

SlotSummary* open_zone_slot(int k) {
  CachedZone* zone = open_cached_zone();
  return zone != nullptr && k >= 0 && k < kChunkSlots ? &zone->slots[k] : nullptr;
}

bool zone_is_cached(int fd) {
  if (fd < 0) return false;
  for (const CachedZone& z : store.cached) {
    if (z.fd == fd) return true;
  }
  return false;
}

void forget_cached_zone(int fd) {
  if (fd < 0) return;
  for (CachedZone& z : store.cached) {
    if (z.fd == fd) z.fd = -1;
  }
}

void drop_cached_zones() {
  for (CachedZone& z : store.cached) {
    if (z.fd >= 0) close(z.fd);
    z.fd = -1;
  }
}

}  // namespace vorn
