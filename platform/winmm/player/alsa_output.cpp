// The ALSA side of the player: device set-up and the write loop.
#include "winmm/player/alsa_output.h"

#include "winmm/player/alsa_library.h"
#include "winmm/player/sample_gain.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>

namespace winmm {
namespace {

constexpr const char* default_device = "default";
// Short enough that a stop or a new sound is heard at once, long enough not to underrun.
constexpr unsigned buffer_time_us = 100'000;
constexpr unsigned period_time_us = 25'000;
constexpr int wait_ms = 50;
constexpr std::chrono::milliseconds drain_poll{5};
constexpr std::chrono::milliseconds resume_poll{10};
constexpr std::chrono::milliseconds start_limit{4000};
constexpr std::chrono::milliseconds stall_margin{1000};
// Long enough that a stop does not click, short enough to sound at once.
constexpr std::chrono::milliseconds fade_time{5};
using clock_type = std::chrono::steady_clock;

struct hw_params_freer {
  const alsa_library* alsa;
  void operator()(snd_pcm_hw_params_t* p) const noexcept { alsa->snd_pcm_hw_params_free(p); }
};

snd_pcm_format_t alsa_format(sample_encoding e) noexcept {
  switch (e) {
  case sample_encoding::U8:
    return SND_PCM_FORMAT_U8;
  case sample_encoding::S16:
    return SND_PCM_FORMAT_S16_LE;
  case sample_encoding::S24Packed:
    return SND_PCM_FORMAT_S24_3LE;
  case sample_encoding::S32:
    return SND_PCM_FORMAT_S32_LE;
  case sample_encoding::Float32:
    return SND_PCM_FORMAT_FLOAT_LE;
  case sample_encoding::Float64:
    return SND_PCM_FORMAT_FLOAT64_LE;
  }
  return SND_PCM_FORMAT_UNKNOWN;
}

std::string failure(const alsa_library& alsa, const std::string& what, long code) {
  return what + ": " + alsa.snd_strerror(static_cast<int>(code));
}

// Our speakers in ALSA's names, in the order PipeWire keeps a channel map it is given in.
constexpr std::pair<speaker, unsigned> alsa_positions[] = {
    {speaker::FL, SND_CHMAP_FL},   {speaker::FR, SND_CHMAP_FR},   {speaker::FC, SND_CHMAP_FC},
    {speaker::LFE, SND_CHMAP_LFE}, {speaker::SL, SND_CHMAP_SL},   {speaker::SR, SND_CHMAP_SR},
    {speaker::FLC, SND_CHMAP_FLC}, {speaker::FRC, SND_CHMAP_FRC}, {speaker::BC, SND_CHMAP_RC},
    {speaker::BL, SND_CHMAP_RL},   {speaker::BR, SND_CHMAP_RR}};

// The device's channel map in our speakers; nothing when it has none or names a
// position we do not know.
std::optional<channel_layout> device_channel_map(const alsa_library& alsa, snd_pcm_t* pcm) {
  std::unique_ptr<snd_pcm_chmap_t, decltype(&std::free)> map(alsa.snd_pcm_get_chmap(pcm), &std::free);
  if (!map || map->channels == 0 || map->channels > max_channels)
    return std::nullopt;
  channel_layout l;
  for (unsigned i = 0; i < map->channels; ++i) {
    const auto* known = std::find_if(std::begin(alsa_positions), std::end(alsa_positions),
                                     [&](const auto& p) { return p.second == map->pos[i]; });
    if (known == std::end(alsa_positions))
      return std::nullopt;
    l.at[i] = known->first;
  }
  l.count = map->channels;
  return l;
}

// Tells the device which speakers its channels are for, the sound's own, in the table's
// order: PipeWire keeps a map only in that order, and a device that keeps any order is
// served as well, the frames going in whatever order it then reports. False when it
// will not be told.
bool offer_channel_map(const alsa_library& alsa, snd_pcm_t* pcm, const channel_layout& l) {
  const auto* end = l.at.begin() + static_cast<std::ptrdiff_t>(l.count);
  std::vector<unsigned> map{static_cast<unsigned>(l.count)};
  for (const auto& [s, position] : alsa_positions)
    if (std::find(l.at.begin(), end, s) != end)
      map.push_back(position);
  if (map.size() != 1 + l.count)
    return false; // a speaker with no name, or one named twice
  return alsa.snd_pcm_set_chmap(pcm, reinterpret_cast<const snd_pcm_chmap_t*>(map.data())) >= 0;
}

// Whether ALSA's configuration defines the PCM name, arguments and all ("plughw:1,0");
// true when that cannot be told.
bool pcm_defined(const alsa_library& alsa, const std::string& name) {
  snd_config_t* top = nullptr;
  if (alsa.snd_config_update_ref(&top) < 0 || !top)
    return true;
  snd_config_t* definition = nullptr;
  const int rc = alsa.snd_config_search_definition(top, "pcm", name.c_str(), &definition);
  if (rc >= 0 && definition)
    alsa.snd_config_delete(definition);
  alsa.snd_config_unref(top);
  return rc >= 0;
}

// Why a PCM did not open, in words about the device rather than a file.
std::string open_failure(const alsa_library& alsa, const std::string& name, int rc) {
  if (!pcm_defined(alsa, name))
    return "unknown sound device " + name;
  const std::string what = "cannot open the sound device \"" + name + "\": ";
  // A sound server's plugin says so for a connection refused.
  if (rc == -ECONNREFUSED || rc == -EHOSTDOWN)
    return what + "no sound server is running";
  if (rc == -ENOENT)
    return what + "no such card or device";
  return what + alsa.snd_strerror(rc);
}

} // namespace

void alsa_output::pcm_closer::operator()(_snd_pcm* pcm) const noexcept { alsa->snd_pcm_close(pcm); }

std::unique_ptr<alsa_output> alsa_output::open(const sound_format& format, const std::string& device,
                                               const std::optional<channel_layout>& speakers, std::string& error) {
  const auto* api = alsa_library::get(error);
  if (!api)
    return nullptr;
  const auto& alsa = *api;
  const std::string name = device.empty() ? default_device : device;
  snd_pcm_t* raw = nullptr;
  // Non-blocking, so a busy device is an error rather than a hang, and so the write
  // loop can look for a stop while it waits.
  if (int rc = alsa.snd_pcm_open(&raw, name.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK); rc < 0) {
    error = open_failure(alsa, name, rc);
    return nullptr;
  }
  std::unique_ptr<_snd_pcm, pcm_closer> pcm(raw, pcm_closer{api});

  snd_pcm_hw_params_t* raw_params = nullptr;
  if (int rc = alsa.snd_pcm_hw_params_malloc(&raw_params); rc < 0) {
    error = failure(alsa, "cannot set up the sound device", rc);
    return nullptr;
  }
  std::unique_ptr<snd_pcm_hw_params_t, hw_params_freer> params(raw_params, hw_params_freer{api});
  auto* p = params.get();
  unsigned buffer_time = buffer_time_us;
  unsigned period_time = period_time_us;
  int rc = alsa.snd_pcm_hw_params_any(raw, p);
  if (rc >= 0)
    rc = alsa.snd_pcm_hw_params_set_access(raw, p, SND_PCM_ACCESS_RW_INTERLEAVED);
  if (rc >= 0)
    rc = alsa.snd_pcm_hw_params_set_format(raw, p, alsa_format(format.encoding));
  if (rc >= 0)
    rc = alsa.snd_pcm_hw_params_set_channels(raw, p, format.channels);
  if (rc >= 0)
    rc = alsa.snd_pcm_hw_params_set_rate(raw, p, format.rate, 0);
  if (rc < 0) {
    error =
        failure(alsa, "the sound device does not take " + std::to_string(format.channels) + " channels of " +
                    alsa.snd_pcm_format_name(alsa_format(format.encoding)) + " at " + std::to_string(format.rate) + " Hz",
                rc);
    return nullptr;
  }
  // Only wishes: the device picks the nearest sizes it can do.
  alsa.snd_pcm_hw_params_set_buffer_time_near(raw, p, &buffer_time, nullptr);
  alsa.snd_pcm_hw_params_set_period_time_near(raw, p, &period_time, nullptr);
  if (rc = alsa.snd_pcm_hw_params(raw, p); rc < 0) {
    error = failure(alsa, "cannot set up the sound device", rc);
    return nullptr;
  }
  snd_pcm_uframes_t period = 0;
  if (alsa.snd_pcm_hw_params_get_period_size(p, &period, nullptr) < 0 || period == 0)
    period = 1024;
  snd_pcm_uframes_t buffer = 0;
  if (alsa.snd_pcm_hw_params_get_buffer_size(p, &buffer) < 0 || buffer < period)
    buffer = period;
  const std::chrono::milliseconds buffer_ms{buffer * 1000 / format.rate + 1};
  auto channel_map = device_channel_map(alsa, raw);
  if (!channel_map && speakers && speakers->count == format.channels && offer_channel_map(alsa, raw, *speakers))
    channel_map = device_channel_map(alsa, raw);
  return std::unique_ptr<alsa_output>(
      new alsa_output(std::move(pcm), format, period, buffer, buffer_ms, channel_map));
}

alsa_output::~alsa_output() = default;

std::chrono::milliseconds alsa_output::stall_limit() const noexcept {
  return m_has_played ? m_buffer_time + stall_margin : start_limit;
}

std::string alsa_output::stall_reason() const {
  if (!m_has_played)
    return "the sound server did not start the stream";
  return "the sound device stopped playing (no progress for " + std::to_string(stall_limit().count()) + " ms)";
}

output_result alsa_output::write(std::span<const std::byte> frames, const stop_check& stop, std::string& error) {
  auto* pcm = m_pcm.get();
  const auto& alsa = library();
  // A stream only underruns once it has been given frames. One that underruns again
  // straight after its recovery will not recover: a sound server's stream does that
  // when the server has gone.
  bool recovered = false;
  // Room after a wait for it means the device played from its buffer.
  bool waited = false;
  auto last_progress = clock_type::now();
  while (!frames.empty()) {
    if (stop(std::chrono::milliseconds::zero()))
      return output_result::Stopped;
    const auto n = alsa.snd_pcm_writei(pcm, frames.data(), frames.size() / m_frame_bytes);
    if (n > 0) {
      recovered = false;
      last_progress = clock_type::now();
      m_has_played = m_has_played || waited;
    }
    if (n >= 0) {
      remember(frames.first(static_cast<std::size_t>(n) * m_frame_bytes));
      frames = frames.subspan(static_cast<std::size_t>(n) * m_frame_bytes);
    } else if (n == -EAGAIN) {
      if (clock_type::now() - last_progress > stall_limit()) {
        error = stall_reason();
        return output_result::Failed;
      }
      waited = true;
      alsa.snd_pcm_wait(pcm, wait_ms);
    } else if (n == -EPIPE && recovered) {
      error = "the sound device stopped taking sound (has the sound server gone?)";
      return output_result::Failed;
    } else if (n == -EPIPE) { // underrun: start again from here
      if (int rc = alsa.snd_pcm_prepare(pcm); rc < 0) {
        error = failure(alsa, "cannot recover the sound device from an underrun", rc);
        return output_result::Failed;
      }
      recovered = true;
    } else if (n == -ESTRPIPE) { // suspended: wait for the device to come back
      int rc;
      while ((rc = alsa.snd_pcm_resume(pcm)) == -EAGAIN)
        if (stop(resume_poll))
          return output_result::Stopped;
      if (rc < 0 && (rc = alsa.snd_pcm_prepare(pcm)) < 0) {
        error = failure(alsa, "cannot resume the sound device", rc);
        return output_result::Failed;
      }
    } else {
      error = failure(alsa, "writing to the sound device failed", n);
      return output_result::Failed;
    }
  }
  return output_result::Done;
}

void alsa_output::remember(std::span<const std::byte> written) {
  m_history.insert(m_history.end(), written.begin(), written.end());
  // Trimmed now and then rather than on every write.
  const std::size_t keep = m_buffer_frames * m_frame_bytes;
  if (m_history.size() > 2 * keep)
    m_history.erase(m_history.begin(), m_history.end() - static_cast<std::ptrdiff_t>(keep));
}

void alsa_output::fade_out() {
  auto* pcm = m_pcm.get();
  const auto& alsa = library();
  // A device that takes nothing back (none of ours, but ALSA allows it) is cut at once,
  // as every stopped sound was before: restart() drops what it holds.
  const auto unplayed = alsa.snd_pcm_rewindable(pcm);
  const auto held = static_cast<snd_pcm_sframes_t>(m_history.size() / m_frame_bytes);
  const auto back = unplayed > 0 ? alsa.snd_pcm_rewind(pcm, static_cast<snd_pcm_uframes_t>(std::min(unplayed, held))) : 0;
  if (back <= 0)
    return;
  // A sound server may already hold frames the device counts as unplayed (PipeWire reads
  // a quantum ahead), so the first period goes again unchanged and the fade follows it:
  // wherever the server's reading is, it goes on into the same frames.
  const auto taken = static_cast<std::size_t>(back);
  const std::size_t fade_frames = std::max<std::size_t>(m_format.rate * static_cast<std::size_t>(fade_time.count()) / 1000, 1);
  const std::size_t guard = std::min(m_period_frames, taken > fade_frames ? taken - fade_frames : 0);
  const std::size_t rewrite = std::min(taken, guard + fade_frames);
  const auto from = m_history.end() - static_cast<std::ptrdiff_t>(taken * m_frame_bytes);
  std::vector<std::byte> again(from, from + static_cast<std::ptrdiff_t>(rewrite * m_frame_bytes));
  m_history.erase(from, m_history.end());
  sample_gain(1.0).apply(std::span(again).subspan(guard * m_frame_bytes), m_format, 0.0, rewrite - guard);
  std::string ignored; // the sound is over either way
  if (write(again, [](std::chrono::milliseconds) { return false; }, ignored) != output_result::Done)
    return;
  // Played out before the device is dropped, which would cut it; a device that does not
  // play it is given up on after its buffer's time.
  const auto give_up = clock_type::now() + m_buffer_time + fade_time;
  drain(
      [&](std::chrono::milliseconds wait) {
        std::this_thread::sleep_for(std::min<std::chrono::nanoseconds>(wait, give_up - clock_type::now()));
        return clock_type::now() >= give_up;
      },
      ignored);
}

bool alsa_output::restart() noexcept {
  const auto& alsa = library();
  m_history.clear();
  alsa.snd_pcm_drop(m_pcm.get());
  return alsa.snd_pcm_prepare(m_pcm.get()) >= 0;
}

output_result alsa_output::drain(const stop_check& stop, std::string& error) {
  auto* pcm = m_pcm.get();
  const auto& alsa = library();
  // Less than the start threshold written: the stream has not started yet.
  if (alsa.snd_pcm_state(pcm) == SND_PCM_STATE_PREPARED)
    alsa.snd_pcm_start(pcm);
  // Watched here until it plays, before ALSA's drain: a sound server's plugin drains by
  // waiting, even without blocking, and for ever on a stream its server never plays.
  const auto waiting_since = clock_type::now();
  snd_pcm_sframes_t first_delay = -1;
  for (;;) {
    snd_pcm_sframes_t delay = 0;
    if (alsa.snd_pcm_state(pcm) != SND_PCM_STATE_RUNNING || alsa.snd_pcm_delay(pcm, &delay) < 0 || delay <= 0)
      break;
    if (first_delay < 0) {
      first_delay = delay;
    } else if (delay != first_delay) {
      m_has_played = true;
      break;
    } else if (clock_type::now() - waiting_since > stall_limit()) {
      error = stall_reason();
      return output_result::Failed;
    }
    if (stop(drain_poll))
      return output_result::Stopped;
  }
  // Played out to an underrun: nothing is left to drain.
  if (alsa.snd_pcm_state(pcm) == SND_PCM_STATE_XRUN)
    return output_result::Done;
  int rc = alsa.snd_pcm_drain(pcm);
  if (rc < 0 && rc != -EAGAIN) {
    error = failure(alsa, "the sound device failed at the end of the sound", rc);
    return output_result::Failed;
  }
  // Without blocking, drain only starts the play-out; it is over when the state moves on.
  const auto drain_start = clock_type::now();
  while (alsa.snd_pcm_state(pcm) == SND_PCM_STATE_DRAINING) {
    if (stop(drain_poll))
      return output_result::Stopped;
    if (clock_type::now() - drain_start > stall_limit()) {
      error = stall_reason();
      return output_result::Failed;
    }
  }
  return output_result::Done;
}

} // namespace winmm
