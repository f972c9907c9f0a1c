// The list of decoder families, built by their static registrations before main, and
// the length every decoder keeps to.
#include "winmm/decoders/sound_decoder.h"

#include <algorithm>

namespace winmm {
namespace {
// Constant-initialised, so registrations in any order of static initialisation find it.
constinit const decoder_registration* first_registration = nullptr;
} // namespace

decoder_registration::decoder_registration(const decoder_family& family) noexcept
    : m_family(family), m_next(first_registration) {
  first_registration = this;
}

decode_result sound_decoder::decode(std::span<const std::byte> data, std::span<std::byte> out) {
  decode_result r;
  if (!m_length) {
    r = decode_next(data, out);
  } else if (m_frames >= *m_length) {
    r = {0, true, damage_so_far()};
  } else {
    const auto room = std::min<std::uint64_t>(out.size() / m_frame_bytes, *m_length - m_frames);
    r = decode_next(data, out.first(static_cast<std::size_t>(room) * m_frame_bytes));
    if (!r.end && m_frames + r.frames >= *m_length) {
      r.end = true;
      r.damage = damage_so_far();
    }
  }
  m_frames += r.frames;
  // Only a sound that played has warnings; one that did not has its reason alone.
  if (r.end && m_frames > 0 && !m_warning.empty())
    r.damage = m_warning + (r.damage.empty() ? "" : "; " + r.damage);
  return r;
}

void sound_decoder::reset() noexcept {
  m_frames = 0;
  restart();
}

void sound_decoder::warn(std::string warning) { m_warning = std::move(warning); }

void sound_decoder::end_after(std::uint64_t frames, std::size_t frame_bytes) noexcept {
  m_length = frames;
  m_frame_bytes = frame_bytes;
}

const decoder_family* find_decoder_family(const wave_format_chunk& format) noexcept {
  for (auto* r = first_registration; r; r = r->m_next)
    if (r->m_family.takes(format))
      return &r->m_family;
  return nullptr;
}

} // namespace winmm
