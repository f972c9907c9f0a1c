// Parses arbitrary bytes as the player does before it plays a sound.
#include <winmm/format/sound_image.h>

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
    // What the decoder is given lies inside the image.
    const auto inside = [&](std::span<const std::byte> part) {
      const auto offset = static_cast<std::size_t>(part.data() - image.data());
      return part.empty() || (offset <= size && part.size() <= size - offset);
    };
    if (!inside(s->layout.data) || !inside(s->layout.format.extra) || !s->family || s->output.frame_bytes == 0)
      __builtin_trap();
  }
  return 0;
}
