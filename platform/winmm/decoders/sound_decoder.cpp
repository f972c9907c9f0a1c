// The list of decoder families, built by their static registrations before main.
#include "winmm/decoders/sound_decoder.h"

namespace winmm {
namespace {
// Constant-initialised, so registrations in any order of static initialisation find it.
constinit const decoder_registration* first_registration = nullptr;
} // namespace

decoder_registration::decoder_registration(const decoder_family& family) noexcept
    : m_family(family), m_next(first_registration) {
  first_registration = this;
}

const decoder_family* find_decoder_family(const wave_format_chunk& format) noexcept {
  for (auto* r = first_registration; r; r = r->m_next)
    if (r->m_family.takes(format))
      return &r->m_family;
  return nullptr;
}

} // namespace winmm
