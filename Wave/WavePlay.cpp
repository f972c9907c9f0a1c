// Playing the held image, and stopping it.
#include "Wave.h"

#include <winmm/PlaySound.h>

namespace Wave {

void TWave::Play() {
  if (!FImage)
    return;
  // The player's volume is one for every sound; this one's is set before it starts.
  set_sound_volume(FVolume / 100.0);
  // The image is handed over whether or not it parsed; the player judges it itself.
  PlaySoundA(reinterpret_cast<LPCSTR>(FImage), nullptr, SND_MEMORY | SND_NODEFAULT | SND_ASYNC | (FLoop ? SND_LOOP : 0));
}

// The player stops only the sound of this image, as it does before an image is freed.
void TWave::Stop() noexcept { release_sound_image(FImage); }

bool TWave::Playing() const noexcept { return sound_image_playing(FImage); }

} // namespace Wave
