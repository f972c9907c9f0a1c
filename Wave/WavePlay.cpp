// Playing the held image.
#include "Wave.h"

#include <winmm/PlaySound.h>

namespace Wave {

void TWave::Play() {
  if (!FImage)
    return;
  // The image is handed over whether or not it parsed; the player judges it itself.
  PlaySoundA(reinterpret_cast<LPCSTR>(FImage), nullptr, SND_MEMORY | SND_NODEFAULT | SND_ASYNC);
}

} // namespace Wave
