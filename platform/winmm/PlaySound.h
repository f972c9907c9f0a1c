// The multimedia library's simple sound player: one sound at a time, played from a
// WAV image in memory on a background thread, out through ALSA's "default" device or
// the PCM set_sound_device names.
#pragma once

#include <winmm/MMSystem.h>

#include <cstdint>
#include <string>
#include <vector>

#include <WaveExport.h>

namespace winmm {

using BOOL = int;
using LPCSTR = const char*;
struct module_instance;
using HMODULE = module_instance*;

// PlaySoundA flags. Without SND_ASYNC (that is, SND_SYNC) the call returns when the
// sound has ended.
inline constexpr DWORD SND_SYNC = 0x0000;
inline constexpr DWORD SND_ASYNC = 0x0001;
// There is no default sound to fall back on, so a sound that cannot be played is
// silence with or without this flag.
inline constexpr DWORD SND_NODEFAULT = 0x0002;
// The sound is a whole WAV file image in memory.
inline constexpr DWORD SND_MEMORY = 0x0004;
// With SND_ASYNC: the sound starts over at its end, sample for sample without a gap,
// until it is stopped (a null Sound) or replaced. Refused without SND_ASYNC.
inline constexpr DWORD SND_LOOP = 0x0008;
// Refuse (return zero) rather than stop a sound that is still playing.
inline constexpr DWORD SND_NOSTOP = 0x0010;

// Stops the sound that plays, then starts Sound, a WAV image that must stay valid until
// the sound ends or release_sound_image is called for it; a null Sound only stops.
// The image's extent is the RIFF chunk, cut to the GetMem block when Sound is one, so
// a header that claims more than the block holds never leads outside it. Plays every
// encoding a decoder family is registered for (PCM, float, G.711, IMA and Microsoft ADPCM,
// also inside WAVE_FORMAT_EXTENSIBLE), 1 to 8 channels, decoded on the player's thread, in
// the device's channel order. Returns zero, and plays nothing, for an image it cannot play,
// for a Sound without SND_MEMORY (names are not looked up), for flags it does not know, and
// with SND_NOSTOP while a sound plays. A device that fails, or data damaged from its first
// block, is found out later, on the player's thread: the call has already returned nonzero,
// and the failure is in last_sound_status(). A looping sound goes on until a call with a
// null Sound, a new sound or release_sound_image ends it. Never prints: ALSA's own messages are silenced for the process.
WAVE_EXPORT BOOL PlaySoundA(LPCSTR Sound, HMODULE Module, DWORD Flags) noexcept;

// Beyond the platform's calls: what a component that owns an image, and a program that
// wants to wait, need from the player.

// Why PlaySoundA would refuse this WAV image (Sound as PlaySoundA takes it, with
// SND_MEMORY), without playing it or touching what plays: empty when it would take it.
// Reads only the headers, as PlaySoundA does before it returns; damaged data is found
// out as the sound plays.
WAVE_EXPORT std::string sound_image_refusal(const void* image);

// Call before freeing a block that may have been handed to PlaySoundA: when it is the
// sound playing or about to play, that sound stops. Once this returns the player never
// reads the block again. Any other sound goes on. Waits at most for the one decode call
// that may be reading the block (each reads a bounded part of it); the player's other
// calls never wait for decoding.
WAVE_EXPORT void release_sound_image(const void* image) noexcept;

// Blocks until the player has nothing left to play and has closed the device, which
// otherwise stays open a few seconds after a sound for the next one. Never returns while
// a looping sound plays, unless another thread stops it.
WAVE_EXPORT void wait_for_sound_end() noexcept;

// Whether the sound of this image (a Sound given to PlaySoundA) is waiting to play or
// playing, until the device has played out its last frame. False for a null image.
WAVE_EXPORT bool sound_image_playing(const void* image) noexcept;

// Chooses the ALSA PCM sounds are played on, by the name aplay -D takes ("default",
// "plughw:1,0", a PCM of ~/.asoundrc); null or empty means "default". Safe to call from
// any thread at any time: a sound already playing goes on where it is, and every sound
// started after the call returns goes to the new device. A name ALSA does not know is
// found out when the next sound plays, as a device that fails (last_sound_status()).
// False only when the player cannot be had (no thread, or no memory for the name).
WAVE_EXPORT bool set_sound_device(const char* name) noexcept;

// Scales what is played by gain (1 = as recorded; above 1 is allowed and clipped safely),
// for the sound that plays now (ramped over a few milliseconds, no click) and every later one.
// False, and nothing changes, for a negative or non-finite gain.
WAVE_EXPORT bool set_sound_volume(double gain) noexcept;

struct WAVE_EXPORT sound_device {
  std::string name;
  std::string description;
  bool is_default = false;
};
// The PCM names set_sound_device takes, as aplay -L lists them (ALSA's name hints), with the
// default marked; empty when ALSA cannot be loaded.
WAVE_EXPORT std::vector<sound_device> list_sound_devices();

struct WAVE_EXPORT sound_status {
  bool playing = false;
  // Frames of the latest sound handed to ALSA so far.
  std::uint64_t frames_written = 0;
  // Why the latest sound was not played to its end; empty when it was, or was stopped.
  std::string error;
  // What of the latest sound was skipped as damaged, after the rest was played.
  std::string warning;
};
WAVE_EXPORT sound_status last_sound_status();

} // namespace winmm

#ifndef WAVE_NO_GLOBAL_NAMES
using winmm::BOOL;
using winmm::LPCSTR;
using winmm::module_instance;
using winmm::HMODULE;
using winmm::SND_SYNC;
using winmm::SND_ASYNC;
using winmm::SND_NODEFAULT;
using winmm::SND_MEMORY;
using winmm::SND_LOOP;
using winmm::SND_NOSTOP;
using winmm::PlaySoundA;
using winmm::sound_image_refusal;
using winmm::release_sound_image;
using winmm::wait_for_sound_end;
using winmm::sound_image_playing;
using winmm::set_sound_device;
using winmm::set_sound_volume;
using winmm::sound_device;
using winmm::list_sound_devices;
using winmm::sound_status;
using winmm::last_sound_status;
#endif
