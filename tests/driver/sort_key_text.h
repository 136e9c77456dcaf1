// Test helper: sort_keys as text, for comparing with the expected keys.
#pragma once

#include <string>

#include "core/record.h"
#include "core/run_state.h"

namespace vorn {

// The letters of run's sort keys up to the first empty slot, each after its row's
// direction sign: "+m-r" for m ascending, then r descending.
inline std::string sort_key_text(const RunState& run) {
  std::string s;
  for (FieldEntry* key : run.sort_keys) {
    if (key == nullptr) break;
    s += key->sort_dir < 0 ? '-' : '+';
    s += key->letter;
  }
  return s;
}

}  // namespace vorn
