// Integer PCM and IEEE float: the samples go to ALSA as they are, whole frames at a time.
// Integer samples are played by their container (block align over channels), so 12 bits
// in 2 bytes play as 16-bit and 20 in 3 as 24-bit: WAV keeps the valid bits at the top.
#include "winmm/decoders/sound_decoder.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace winmm {
namespace {

std::optional<sample_encoding> encoding_of(std::uint16_t tag, std::size_t container_bytes) {
  if (tag == wave_tag::pcm) {
    constexpr sample_encoding by_bytes[] = {sample_encoding::U8, sample_encoding::S16, sample_encoding::S24Packed,
                                            sample_encoding::S32};
    if (container_bytes >= 1 && container_bytes <= 4)
      return by_bytes[container_bytes - 1];
    return std::nullopt;
  }
  if (container_bytes == 4)
    return sample_encoding::Float32;
  if (container_bytes == 8)
    return sample_encoding::Float64;
  return std::nullopt;
}

bool takes(const wave_format_chunk& f) noexcept { return f.tag == wave_tag::pcm || f.tag == wave_tag::ieee_float; }

std::variant<sound_format, unplayable> check(const wave_format_chunk& f) {
  // Whole-byte samples fill their container exactly; others take the smallest that holds them.
  const std::size_t needed = (f.bits + 7u) / 8u;
  const std::size_t container = f.bits % 8 == 0 ? needed : f.block_align / f.channels;
  const auto encoding = f.bits == 0 || (f.tag == wave_tag::ieee_float && f.bits % 8 != 0)
                            ? std::nullopt
                            : encoding_of(f.tag, container);
  if (!encoding || container < needed)
    return unplayable{"format tag " + std::to_string(f.tag) + " with " + std::to_string(f.bits) +
                      " bits per sample is not an encoding the player knows"};
  const std::size_t frame_bytes = f.channels * container;
  if (f.block_align != frame_bytes)
    return unplayable{"a block alignment of " + std::to_string(f.block_align) + " where " +
                      std::to_string(frame_bytes) + " is needed"};
  return sound_format{*encoding, f.channels, f.rate, frame_bytes};
}

class linear_pcm_decoder final : public sound_decoder {
public:
  explicit linear_pcm_decoder(std::size_t frame_bytes) : m_frame_bytes(frame_bytes) {}

  decode_result decode_next(std::span<const std::byte> data, std::span<std::byte> out) override {
    const std::size_t left = data.size() > m_pos ? (data.size() - m_pos) / m_frame_bytes : 0;
    const std::size_t frames = std::min(out.size() / m_frame_bytes, left);
    if (frames)
      std::memcpy(out.data(), data.data() + m_pos, frames * m_frame_bytes);
    m_pos += frames * m_frame_bytes;
    // A partial frame at the end is not a sample: it is dropped, as it always was.
    return {frames, frames == left, {}};
  }
  void restart() noexcept override { m_pos = 0; }

private:
  std::size_t m_frame_bytes;
  std::size_t m_pos = 0;
};

std::unique_ptr<sound_decoder> make(const wave_format_chunk& f, std::string&) {
  return std::make_unique<linear_pcm_decoder>(std::get<sound_format>(check(f)).frame_bytes);
}

const decoder_registration registration({takes, check, make});

} // namespace
} // namespace winmm
