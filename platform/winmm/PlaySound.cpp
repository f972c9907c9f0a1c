// PlaySoundA and the player's extra calls: checks the call, finds the image's extent
// and hands the parsed sound to the background player.
#include "PlaySound.h"

#include "winmm/format/sound_image.h"
#include "winmm/player/alsa_devices.h"
#include "winmm/player/sound_player.h"

#include <vcl/ByteReader.h>
#include <vcl/Memory.h>

#include <cmath>
#include <variant>

namespace winmm {

namespace {

constexpr DWORD known_flags = SND_ASYNC | SND_NODEFAULT | SND_MEMORY | SND_LOOP | SND_NOSTOP;
constexpr std::size_t riff_header_size = 8;

std::span<const std::byte> image_extent(const void* sound) {
  const auto* p = static_cast<const std::byte*>(sound);
  if (auto n = vcl::block_size(sound))
    return {p, n};
  // Memory from elsewhere: its RIFF header is all there is to go by.
  vcl::byte_reader header({p, riff_header_size});
  header.skip(4);
  return {p, riff_header_size + header.u32()};
}

} // namespace

BOOL PlaySoundA(LPCSTR Sound, HMODULE, DWORD Flags) noexcept {
  // A loop that held the caller until it ended would hold it for ever.
  if ((Flags & ~known_flags) || ((Flags & SND_LOOP) && !(Flags & SND_ASYNC)))
    return 0;
  auto* player = winmm::sound_player::get();
  if (!player)
    return 0;
  const bool no_stop = Flags & SND_NOSTOP;
  try {
    // With SND_NOSTOP, the look at what plays and the stop are one step in the player.
    if (!Sound)
      return player->stop({}, no_stop) ? 1 : 0;
    if (!(Flags & SND_MEMORY)) {
      player->stop("sounds are played from memory only (SND_MEMORY)", no_stop);
      return 0;
    }
    auto parsed = winmm::parse_sound_image(image_extent(Sound));
    if (auto* bad = std::get_if<winmm::unplayable>(&parsed)) {
      player->stop("not a playable wave image: " + bad->reason, no_stop);
      return 0;
    }
    auto id = player->play(Sound, std::get<winmm::sound_stream>(parsed), Flags & SND_LOOP, no_stop);
    if (!id)
      return 0;
    if (!(Flags & SND_ASYNC))
      player->wait_until_ended(*id);
    return 1;
  } catch (...) {
    return 0; // out of memory for a reason text: nothing was started
  }
}

std::string sound_image_refusal(const void* image) {
  auto parsed = winmm::parse_sound_image(image_extent(image));
  if (auto* bad = std::get_if<winmm::unplayable>(&parsed))
    return bad->reason;
  return {};
}

void release_sound_image(const void* image) noexcept {
  if (auto* player = winmm::sound_player::running())
    player->release(image);
}

void wait_for_sound_end() noexcept {
  if (auto* player = winmm::sound_player::running())
    player->wait_until_idle();
}

bool sound_image_playing(const void* image) noexcept {
  auto* player = winmm::sound_player::running();
  return player && player->is_playing(image);
}

bool set_sound_device(const char* name) noexcept {
  auto* player = winmm::sound_player::get();
  if (!player)
    return false;
  try {
    player->set_device(name ? name : "");
    return true;
  } catch (...) {
    return false;
  }
}

bool set_sound_volume(double gain) noexcept {
  if (!std::isfinite(gain) || gain < 0)
    return false;
  winmm::sound_player::set_gain(gain);
  return true;
}

std::vector<sound_device> list_sound_devices() { return alsa_playback_devices(); }

sound_status last_sound_status() {
  if (auto* player = winmm::sound_player::running())
    return player->status();
  return {};
}

} // namespace winmm
