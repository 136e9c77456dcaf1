#include "core/settings.h"

namespace vorn {

RunSettings settings;

}  // namespace vorn
