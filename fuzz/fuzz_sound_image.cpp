// Parses arbitrary bytes as the player does before it plays a sound.
#include <winmm/sound_image.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <variant>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::byte> image(size);
  if (size)
    std::memcpy(image.data(), data, size);
  auto parsed = winmm::parse_sound_image(image);
  if (auto* s = std::get_if<winmm::sound_stream>(&parsed)) {
    // What is handed to ALSA lies inside the image, in whole frames.
    const auto offset = static_cast<std::size_t>(s->samples.data() - image.data());
    if (offset > size || s->samples.size() > size - offset || s->samples.size() % s->format.frame_bytes != 0)
      __builtin_trap();
  }
  return 0;
}
