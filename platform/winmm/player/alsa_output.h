// One playback stream on an ALSA device, written to without blocking for long.
#pragma once

#include "winmm/format/channel_map.h"
#include "winmm/decoders/sound_decoder.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct _snd_pcm; // ALSA's snd_pcm_t

namespace winmm {

struct alsa_library;

// Waits up to the given time for the player to be asked to stop; true when it is.
// Called with zero it only looks.
using stop_check = std::function<bool(std::chrono::milliseconds)>;

enum class output_result { Done, Stopped, Failed };

class alsa_output {
public:
  // Loads libasound if need be and opens the PCM named device ("default" when empty) for
  // this format; on failure returns null and says why in error. A device that names no
  // speakers for its channels (a sound server's stream of a count it has no layout for)
  // is told the sound's own.
  static std::unique_ptr<alsa_output> open(const sound_format& format, const std::string& device,
                                           const std::optional<channel_layout>& speakers, std::string& error);
  ~alsa_output();
  alsa_output(const alsa_output&) = delete;
  alsa_output& operator=(const alsa_output&) = delete;

  std::size_t period_frames() const noexcept { return m_period_frames; }
  // The speakers the device says its channels go to, when it says.
  const std::optional<channel_layout>& channel_map() const noexcept { return m_channel_map; }
  // Hands whole frames to ALSA, waiting for room as needed (underruns and suspends
  // included), until all are written, a stop is asked for or the device fails. A device
  // that makes no room for too long has failed (see stall_limit).
  output_result write(std::span<const std::byte> frames, const stop_check& stop, std::string& error);
  // Lets what was written play out, with the same limit on a device that stops playing.
  output_result drain(const stop_check& stop, std::string& error);
  // Drops what was written and not yet played, ready for a new sound; false when the
  // device cannot go on.
  bool restart() noexcept;
  // Ends the sound without a click: takes back what the device has not played yet and
  // writes its first period again, then a few milliseconds fading to silence, and lets
  // that play out (for a buffer's time at most). The fade comes from the frames written,
  // never from the sound's image. A device that takes nothing back is left as it is, for
  // restart() to cut.
  void fade_out();

private:
  struct pcm_closer {
    const alsa_library* alsa;
    void operator()(_snd_pcm* pcm) const noexcept;
  };
  alsa_output(std::unique_ptr<_snd_pcm, pcm_closer> pcm, const sound_format& format, std::size_t period_frames,
              std::size_t buffer_frames, std::chrono::milliseconds buffer_time,
              std::optional<channel_layout> channel_map) noexcept
      : m_pcm(std::move(pcm)), m_format(format), m_frame_bytes(format.frame_bytes), m_period_frames(period_frames),
        m_buffer_frames(buffer_frames), m_buffer_time(buffer_time), m_channel_map(channel_map) {}
  const alsa_library& library() const noexcept { return *m_pcm.get_deleter().alsa; }
  // How long a wait for the device may go without progress: a stream the device has
  // never played from gets a few seconds to be started (a sound server links it), one
  // that has played gets its buffer's time and a margin.
  std::chrono::milliseconds stall_limit() const noexcept;
  // Why the device is given up on after a wait of stall_limit() without progress.
  std::string stall_reason() const;

  // Keeps the latest frames handed to the device, at least a buffer's worth.
  void remember(std::span<const std::byte> written);

  std::unique_ptr<_snd_pcm, pcm_closer> m_pcm;
  sound_format m_format;
  std::size_t m_frame_bytes;
  std::size_t m_period_frames;
  std::size_t m_buffer_frames;
  // What the device may still hold unplayed, as written (gain applied, channels in its order).
  std::vector<std::byte> m_history;
  std::chrono::milliseconds m_buffer_time;
  std::optional<channel_layout> m_channel_map;
  bool m_has_played = false; // the device has taken frames out of its buffer
};

} // namespace winmm
