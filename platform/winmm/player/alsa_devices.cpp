/*
 * Walks the null-terminated array of PCM name hints that libasound returns, drops those marked
 * input only or without a name, and copies the rest into sound_device entries. Both a library that
 * cannot be loaded and a failed hint query give an empty list.
 */
#include "winmm/player/alsa_devices.h"

#include "winmm/player/alsa_library.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace winmm {
namespace {

constexpr const char* default_device = "default";

// A hint's field, owned by the caller; empty when the hint has none.
std::string hint_field(const alsa_library& alsa, const void* hint, const char* id) {
  // libasound allocates this string with malloc, so free must release it, not delete.
  std::unique_ptr<char, decltype(&std::free)> value(alsa.snd_device_name_get_hint(hint, id), &std::free);
  return value ? std::string(value.get()) : std::string();
}

} // namespace

std::vector<sound_device> alsa_playback_devices() {
  std::string error;
  const auto* alsa = alsa_library::get(error);
  if (!alsa)
    return {};
  void** hints = nullptr;
  if (alsa->snd_device_name_hint(-1, "pcm", &hints) < 0 || !hints)
    return {};
  struct hints_freer {
    const alsa_library* alsa;
    void operator()(void** h) const noexcept { alsa->snd_device_name_free_hint(h); }
  };
  // Owned before the loop, because building strings or growing the vector can throw.
  const std::unique_ptr<void*, hints_freer> owned(hints, hints_freer{alsa});
  std::vector<sound_device> devices;
  for (void** h = hints; *h; ++h) {
    // Without IOID a PCM plays and records.
    if (hint_field(*alsa, *h, "IOID") == "Input")
      continue;
    auto name = hint_field(*alsa, *h, "NAME");
    if (name.empty())
      continue;
    // Compared before name is moved from below.
    const bool is_default = name == default_device;
    devices.push_back({std::move(name), hint_field(*alsa, *h, "DESC"), is_default});
  }
  return devices;
}

} // namespace winmm
