/*
 * Each thread's bound_run pointer starts at the single shared default_run_state.
 */
#include "core/run_state.h"

namespace vorn {

RunState default_run_state;
constinit thread_local RunState* bound_run = &default_run_state;

}  // namespace vorn
