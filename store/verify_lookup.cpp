// The lookup verification: seek_number finds every star of a zone.
//
// seek_number guesses a star's chunk from the position its record would
// have if the zone held nothing but records, corrects the guess by one step,
// and when that misses finds the chunk by bisection over the chunks' first
// numbers. Once every chunk loads and the numbers run on without gaps (both
// verified before this), the bisection always ends on the star's chunk, so
// every star is found. What is left to learn is whether the guess alone
// finds it, at the cost of one chunk read instead of several.
//
// The guessed chunk never decreases as the star number grows: the guessed
// position grows with the number, the chunk holding a position grows with
// the position, and within one chunk the correction moves on only nearer its
// end. So when the first and the last star of a chunk are both guessed right,
// every star between them is too, and the guess is simulated at the two ends
// of each chunk only. Real seeks at the same stars then confirm with the
// store's own code that each one is found in its chunk: two seeks per chunk
// instead of one per star.
#include "store/store.h"
#include "store/verify_internal.h"

namespace vorn {

namespace {

// Slots the correction can reach: 0..78, one past the last entry as well.
constexpr int kReachableSlots = kIndexEntries + 1;

// The first and last star number of every slot that loaded; a slot with no
// record has last below first.
struct SlotNumbers {
  bool filled[kReachableSlots] = {};
  int64_t first[kReachableSlots] = {};
  int64_t last[kReachableSlots] = {};
};

// Whether the guess and its one-step correction, without the bisection,
// leave star n in its own chunk of the open 17-byte zone.
bool guess_finds(const StoreState& store, int32_t n, int zone, const SlotNumbers& s) {
  int k = guess_number_slot(store.header.chunk_offsets, int64_t{n} - zone_start[zone - 1]);
  if (k < 0 || !s.filled[k]) return false;
  if (n > s.last[k]) {
    ++k;
    if (!s.filled[k]) return false;
  }
  return s.first[k] <= n && n <= s.last[k];
}

// A real seek from a state with no chunk loaded, as a fresh query starts.
void confirm_seek(Verifier& v, int32_t n, int slot) {
  StoreState& store = v.store;
  ZoneFinding f;
  f.aspect = kAspectLookup;
  f.path = store.path;
  f.slot = slot;
  f.value = n;
  store_rewind_zone(store);
  if (seek_number(store, n) != 0) {
    f.kind = FindingKind::kNotFound;
    found(v, f);
    return;
  }
  int32_t cursor_wanted = (n - store.first_number) * store.record_length;
  if (store.chunk != slot || store.cursor != cursor_wanted) {
    f.kind = FindingKind::kFoundElsewhere;
    f.found_slot = store.chunk;
    f.found_byte = store.cursor;
    found(v, f);
  }
}

}  // namespace

void verify_lookup(Verifier& v, const std::vector<ChunkSpan>& spans) {
  const StoreState& store = v.store;
  SlotNumbers s;
  for (const ChunkSpan& span : spans) {
    s.filled[span.slot] = true;
    s.first[span.slot] = span.first;
    s.last[span.slot] = int64_t{span.first} + span.count - 1;
  }
  ZoneVerification& out = *v.out;
  // An 18-byte zone is one chunk, which every lookup loads.
  const bool guessed = store.record_length == kRecordLength17;
  for (const ChunkSpan& span : spans) {
    if (span.count == 0) continue;
    int32_t ends[] = {span.first, span.first + span.count - 1};
    for (int32_t n : ends) {
      if (guessed && !guess_finds(store, n, out.zone, s)) out.guess_misses = true;
      confirm_seek(v, n, span.slot);
    }
  }
  if (out.verdict[kAspectLookup] != Verdict::kFaulty) out.verdict[kAspectLookup] = Verdict::kSound;
}

}  // namespace vorn
