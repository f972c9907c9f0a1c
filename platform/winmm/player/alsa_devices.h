// The PCMs ALSA's configuration names, as aplay -L lists them.
#pragma once

#include "winmm/PlaySound.h"

#include <vector>

namespace winmm {

// The playback PCMs of ALSA's name hints, in ALSA's order, "default" marked as the
// default; empty when libasound cannot be loaded. Throws only std::bad_alloc.
std::vector<sound_device> alsa_playback_devices();

} // namespace winmm
