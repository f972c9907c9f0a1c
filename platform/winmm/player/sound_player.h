// The process's one background player: takes sounds from PlaySoundA and feeds them,
// a period at a time, to ALSA.
#pragma once

#include "winmm/PlaySound.h"
#include "winmm/player/alsa_output.h"
#include "winmm/format/sound_image.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace winmm {

class sound_player {
public:
  // Started on first use and ended when the process exits; null once ended, or when
  // no thread could be started.
  static sound_player* get() noexcept;
  // The player if it has been started, without starting it.
  static sound_player* running() noexcept;

  // Replaces what plays or waits with this sound and returns its number, or nothing
  // when only_if_quiet is set and a sound is playing. A looping sound starts over at its
  // end until it is stopped or replaced.
  std::optional<std::uint64_t> play(const void* image, const sound_stream& stream, bool loop, bool only_if_quiet);
  // Silence, unless only_if_quiet is set and a sound is playing: then false, and the
  // sound goes on. A non-empty reason records why the latest call played nothing.
  bool stop(std::string reason, bool only_if_quiet);
  void release(const void* image) noexcept;
  // Whether this image's sound is waiting to play or playing (until the device has
  // played it out).
  bool is_playing(const void* image) noexcept;
  // The ALSA PCM that sounds started from now on are played on.
  void set_device(std::string name);
  // The gain the sound that plays glides to, and later sounds start at; for the
  // process, whether or not the player has started.
  static void set_gain(double gain) noexcept;
  void wait_until_idle() noexcept;
  void wait_until_ended(std::uint64_t sound) noexcept;
  sound_status status();

  sound_player(const sound_player&) = delete;
  sound_player& operator=(const sound_player&) = delete;

private:
  struct request {
    std::uint64_t id = 0;
    const void* image = nullptr;
    sound_stream stream;
    bool loop = false;
    std::string device;
  };

  sound_player();
  ~sound_player();
  void run() noexcept;
  struct outcome {
    std::string error;   // nothing was played, or the device failed
    std::string warning; // played, but damaged data was skipped
  };
  // Plays the sound in m_reading from open to close.
  outcome play_reading(std::uint64_t id) noexcept;
  class image_use;
  // The decoder for the sound in m_reading, made while its image is in use, as the
  // format's extra bytes lie in it; null with the reason in error.
  std::unique_ptr<sound_decoder> make_decoder(std::string& error);
  // The output kept open after the last sound when it serves this format on this device, else null (and
  // the kept one is closed).
  std::unique_ptr<alsa_output> take_parked(const sound_format& format, const std::string& device) noexcept;
  void park(std::unique_ptr<alsa_output> out, const sound_format& format, const std::string& device);
  // Decodes the next frames into the front of m_buffer, outside the lock; nothing when
  // the sound was stopped or released. A looping sound goes on past its end within the same
  // period, from a new decoder, so the seam has no gap and carries no decoder state.
  std::optional<decode_result> decode_period(std::uint64_t id, std::unique_ptr<sound_decoder>& decoder,
                                             std::size_t frames, std::size_t& pass_frames);
  bool must_stop(std::uint64_t id) const noexcept;
  bool is_idle() const noexcept { return !m_pending && m_active == 0; }

  std::mutex m_lock;
  std::condition_variable m_wake;    // the player: a new sound, a stop or the end
  std::condition_variable m_settled; // waiters: a sound is over
  bool m_quit = false;
  std::uint64_t m_last_id = 0;
  std::optional<request> m_pending;
  // The sound the player reads; id 0 once stopped or released, after which nothing in
  // it is touched again (every read checks the id first).
  request m_reading;
  std::uint64_t m_active = 0; // the sound the player handles, device included
  // The image a decoder reads outside the lock now, which a release waits for.
  const void* m_image_in_use = nullptr;
  std::condition_variable m_image_free;
  std::uint64_t m_frames = 0;
  std::string m_error;
  std::string m_warning;
  std::string m_device;
  std::vector<std::byte> m_buffer; // one period, decoded
  // After a sound the device stays open a while, so that the next sound of the same
  // format starts without a new stream. Only the player's thread touches it; the flags
  // are under the lock.
  std::unique_ptr<alsa_output> m_parked;
  sound_format m_parked_format;
  std::string m_parked_device;
  bool m_parked_open = false;
  bool m_close_parked = false;
  std::thread m_thread;
};

} // namespace winmm
