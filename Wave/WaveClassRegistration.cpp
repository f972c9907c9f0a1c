// Applications read forms holding a TWave without loading any design package.
#include "Wave.h"

#include <vcl/ClassRegistry.h>

namespace Wave {

namespace {
const bool registered = (RegisterClass(&TWave::StaticClass), true);
} // namespace

} // namespace Wave
