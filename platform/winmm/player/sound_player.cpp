// The background player thread. It decodes outside the lock that callers take, one
// bounded decode call at a time, into its own buffer; while a call reads an image, a
// release of that image waits for the call to return, and every other call goes on.
#include "winmm/player/sound_player.h"

#include "winmm/player/alsa_output.h"
#include "winmm/player/sample_gain.h"
#include "winmm/format/channel_map.h"

#include <algorithm>
#include <atomic>

namespace winmm {
namespace {
std::atomic<sound_player*> started{nullptr};
std::atomic<bool> ended{false};
std::atomic<double> target_gain{1.0};

// How long the device stays open after a sound, waiting for the next one.
constexpr std::chrono::seconds parked_time{3};

// Before the device says its period: a short one, so that a stop is heard at once, and
// bounded, so that no rate in a header sizes the buffer.
std::size_t first_period_frames(std::uint32_t rate) { return std::clamp<std::size_t>(rate / 100, 1, 8192); }

// The order that takes frames back to where `order` took them from.
channel_permutation inverse(const channel_permutation& order) noexcept {
  channel_permutation back;
  back.count = order.count;
  for (std::size_t to = 0; to < order.count; ++to)
    back.from[order.from[to]] = static_cast<std::uint8_t>(to);
  return back;
}

// A change of volume glides over this long, so that it does not click.
std::size_t gain_ramp_frames(std::uint32_t rate) { return std::max<std::size_t>(rate / 200, 1); }
} // namespace

sound_player* sound_player::get() noexcept {
  if (ended.load())
    return nullptr;
  try {
    static sound_player player;
    return &player;
  } catch (...) {
    return nullptr; // no thread to be had; the next call tries again
  }
}

sound_player* sound_player::running() noexcept { return started.load(); }

sound_player::sound_player() : m_thread(&sound_player::run, this) { started.store(this); }

sound_player::~sound_player() {
  ended.store(true);
  started.store(nullptr);
  {
    std::lock_guard g(m_lock);
    m_quit = true;
  }
  m_wake.notify_all();
  m_thread.join();
}

std::optional<std::uint64_t> sound_player::play(const void* image, const sound_stream& stream, bool loop,
                                                bool only_if_quiet) {
  std::uint64_t id;
  {
    std::lock_guard g(m_lock);
    if (only_if_quiet && !is_idle())
      return std::nullopt;
    id = ++m_last_id;
    m_pending = request{id, image, stream, loop, m_device};
    m_reading.id = 0;
    m_frames = 0;
    m_error.clear();
    m_warning.clear();
  }
  m_wake.notify_all();
  m_settled.notify_all();
  return id;
}

bool sound_player::stop(std::string reason, bool only_if_quiet) {
  {
    std::lock_guard g(m_lock);
    if (only_if_quiet && !is_idle())
      return false;
    ++m_last_id;
    m_pending.reset();
    m_reading.id = 0;
    m_frames = 0;
    m_error = std::move(reason);
    m_warning.clear();
  }
  m_wake.notify_all();
  m_settled.notify_all();
  return true;
}

void sound_player::release(const void* image) noexcept {
  if (!image)
    return;
  std::unique_lock lk(m_lock);
  if (m_pending && m_pending->image == image)
    m_pending.reset();
  if (m_reading.image == image)
    m_reading.id = 0;
  m_wake.notify_all();
  m_settled.notify_all();
  // A decode call may still be reading it; each call is bounded, so this is short.
  m_image_free.wait(lk, [&] { return m_image_in_use != image; });
}

bool sound_player::is_playing(const void* image) noexcept {
  if (!image)
    return false;
  std::lock_guard g(m_lock);
  return (m_pending && m_pending->image == image) || (m_reading.id != 0 && m_reading.image == image);
}

void sound_player::set_gain(double gain) noexcept { target_gain.store(gain); }

void sound_player::set_device(std::string name) {
  std::lock_guard g(m_lock);
  m_device = std::move(name);
}

void sound_player::wait_until_idle() noexcept {
  std::unique_lock lk(m_lock);
  for (;;) {
    m_settled.wait(lk, [&] { return is_idle(); });
    if (!m_parked_open)
      return;
    m_close_parked = true;
    m_wake.notify_all();
    m_settled.wait(lk, [&] { return !m_parked_open || !is_idle(); });
  }
}

void sound_player::wait_until_ended(std::uint64_t sound) noexcept {
  std::unique_lock lk(m_lock);
  m_settled.wait(lk, [&] { return (!m_pending || m_pending->id != sound) && m_active != sound; });
}

sound_status sound_player::status() {
  std::lock_guard g(m_lock);
  return {!is_idle(), m_frames, m_error, m_warning};
}

bool sound_player::must_stop(std::uint64_t id) const noexcept { return m_quit || m_pending || m_reading.id != id; }

std::unique_ptr<sound_decoder> sound_player::make_decoder(std::string& error) {
  return make_sound_decoder(m_reading.stream, error);
}

// Marks the image of the sound being read as in use while the player reads it outside
// the lock, unless that sound was stopped or released first.
class sound_player::image_use {
public:
  image_use(sound_player& player, std::uint64_t id) : m_player(player) {
    std::lock_guard g(player.m_lock);
    m_held = !player.must_stop(id);
    if (m_held)
      player.m_image_in_use = player.m_reading.image;
  }
  ~image_use() {
    if (!m_held)
      return;
    {
      std::lock_guard g(m_player.m_lock);
      m_player.m_image_in_use = nullptr;
    }
    m_player.m_image_free.notify_all();
  }
  image_use(const image_use&) = delete;
  image_use& operator=(const image_use&) = delete;
  explicit operator bool() const noexcept { return m_held; }

private:
  sound_player& m_player;
  bool m_held;
};

std::optional<decode_result> sound_player::decode_period(std::uint64_t id, std::unique_ptr<sound_decoder>& decoder,
                                                         std::size_t frames, std::size_t& pass_frames) {
  // Only this thread changes the sound being read, so it needs no lock to look at it.
  const auto& stream = m_reading.stream;
  const auto frame_bytes = stream.output.frame_bytes;
  decode_result period;
  for (;;) {
    decode_result part;
    {
      const image_use use(*this, id);
      if (!use)
        return std::nullopt;
      part = decoder->decode(stream.layout.data,
                             {m_buffer.data() + period.frames * frame_bytes, (frames - period.frames) * frame_bytes});
    }
    if (part.frames == 0 && !part.end)
      continue; // input consumed, nothing out yet
    period.frames += part.frames;
    pass_frames += part.frames;
    if (period.damage.empty())
      period.damage = std::move(part.damage);
    // A pass that made no sound would loop without end.
    if (!part.end || !m_reading.loop || pass_frames == 0) {
      period.end = part.end;
      return period;
    }
    pass_frames = 0;
    std::string error;
    {
      const image_use use(*this, id);
      if (!use)
        return std::nullopt;
      decoder = make_decoder(error);
    }
    if (!decoder) {
      period.end = true;
      period.damage = std::move(error);
      return period;
    }
    if (period.frames == frames)
      return period;
  }
}

void sound_player::run() noexcept {
  std::unique_lock lk(m_lock);
  for (;;) {
    const auto woken = [&] { return m_quit || m_pending || m_close_parked; };
    if (m_parked_open)
      m_wake.wait_for(lk, parked_time, woken);
    else
      m_wake.wait(lk, woken);
    if (m_quit)
      return;
    if (!m_pending) { // the device has waited long enough, or a caller wants it closed
      auto parked = std::move(m_parked);
      lk.unlock();
      parked.reset();
      lk.lock();
      m_parked_open = m_close_parked = false;
      m_settled.notify_all();
      continue;
    }
    m_reading = std::move(*m_pending);
    m_pending.reset();
    m_active = m_reading.id;
    lk.unlock();
    auto result = play_reading(m_active);
    lk.lock();
    if (m_active == m_last_id) {
      if (!result.error.empty())
        m_error = std::move(result.error);
      m_warning = std::move(result.warning);
    }
    if (m_reading.id == m_active)
      m_reading.id = 0;
    m_active = 0;
    m_settled.notify_all();
  }
}

std::unique_ptr<alsa_output> sound_player::take_parked(const sound_format& format, const std::string& device) noexcept {
  auto out = std::move(m_parked);
  if (out && (m_parked_format != format || m_parked_device != device || !out->restart()))
    out.reset();
  std::lock_guard g(m_lock);
  m_parked_open = false;
  return out;
}

void sound_player::park(std::unique_ptr<alsa_output> out, const sound_format& format,
                        const std::string& device) {
  // Whatever a stopped sound left unplayed beyond its fade is dropped.
  if (!out->restart())
    return;
  m_parked = std::move(out);
  m_parked_format = format;
  m_parked_device = device;
  std::lock_guard g(m_lock);
  m_parked_open = true;
}

sound_player::outcome sound_player::play_reading(std::uint64_t id) noexcept {
  try {
    std::string error;
    std::unique_ptr<sound_decoder> decoder;
    sound_format format;
    std::optional<channel_layout> channels;
    const decoder_family* family = nullptr;
    std::string device;
    {
      std::lock_guard g(m_lock);
      if (must_stop(id))
        return {};
      family = m_reading.stream.family;
      device = m_reading.device;
    }
    if (family->open_library && !family->open_library(error))
      return {error, {}};
    {
      const image_use use(*this, id);
      if (!use)
        return {};
      format = m_reading.stream.output;
      channels = m_reading.stream.channels;
      decoder = make_decoder(error);
      if (!decoder)
        return {error, {}};
    }
    // Decoded before the device opens, so that a sound with nothing to play never opens it.
    std::size_t pass_frames = 0;
    m_buffer.resize(first_period_frames(format.rate) * format.frame_bytes);
    auto result = decode_period(id, decoder, first_period_frames(format.rate), pass_frames);
    if (!result)
      return {};
    if (result->frames == 0)
      return {result->damage, {}};

    auto out = take_parked(format, device);
    const bool reused = out != nullptr;
    if (!out)
      out = alsa_output::open(format, device, channels, error);
    if (!out)
      return {error, {}};
    auto order = device_permutation(channels, out->channel_map());
    const std::size_t sample_bytes = format.frame_bytes / format.channels;
    const stop_check stop = [&](std::chrono::milliseconds wait) {
      std::unique_lock lk(m_lock);
      if (wait.count() > 0)
        m_wake.wait_for(lk, wait, [&] { return must_stop(id); });
      return must_stop(id);
    };
    sample_gain gain(target_gain.load());
    // A sound cut short fades out rather than stopping dead, and the device is kept.
    const auto cut = [&] {
      out->fade_out();
      park(std::move(out), format, device);
    };
    for (bool first = true;; first = false) {
      const std::span<std::byte> frames(m_buffer.data(), result->frames * format.frame_bytes);
      if (order)
        reorder_frames(frames, sample_bytes, *order);
      gain.apply(frames, format, target_gain.load(), gain_ramp_frames(format.rate));
      auto written = out->write(frames, stop, error);
      if (written == output_result::Failed && first && reused) {
        // The kept stream may have gone with its sound server; a new one says why.
        error.clear();
        out = alsa_output::open(format, device, channels, error);
        if (!out)
          return {error, {}};
        // The new stream may map its channels otherwise.
        if (order)
          reorder_frames(frames, sample_bytes, inverse(*order));
        order = device_permutation(channels, out->channel_map());
        if (order)
          reorder_frames(frames, sample_bytes, *order);
        written = out->write(frames, stop, error);
      }
      if (written == output_result::Stopped)
        cut();
      if (written != output_result::Done)
        return {error, {}};
      {
        std::lock_guard g(m_lock);
        if (id == m_last_id)
          m_frames += result->frames;
      }
      if (result->end || result->frames == 0)
        break;
      m_buffer.resize(out->period_frames() * format.frame_bytes);
      result = decode_period(id, decoder, out->period_frames(), pass_frames);
      if (!result) {
        cut();
        return {};
      }
    }
    const auto drained = out->drain(stop, error);
    if (drained == output_result::Stopped)
      cut();
    else if (drained == output_result::Done)
      park(std::move(out), format, device);
    return {error, result->damage};
  } catch (const std::exception& e) {
    return {std::string("the player failed: ") + e.what(), {}};
  }
}

} // namespace winmm
