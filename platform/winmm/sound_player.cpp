// The background player thread. The image a sound comes from is read only under the
// lock, one period at a time into the player's own buffer, so a release has to wait
// for at most one period's copy and the caller of PlaySoundA never copies anything.
#include "sound_player.h"

#include "alsa_output.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace winmm {
namespace {
// Callers leave a request in m_pending under m_lock and wake run(), which moves it to m_reading
// and has play_reading write it to ALSA period by period. m_active holds the sound's id from that
// move until play_reading has returned, so waiters count the draining of the device as part of the
// sound. A new sound, a stop or a release never interrupts the thread directly: it changes the
// shared state, and the thread finds out at its next must_stop check.
std::atomic<sound_player*> started{nullptr};
std::atomic<bool> ended{false};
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

// m_thread is the last member declared, so the lock, the conditions and the state are constructed
// before run() can touch them.
sound_player::sound_player() : m_thread(&sound_player::run, this) { started.store(this); }

sound_player::~sound_player() {
  ended.store(true);
  started.store(nullptr);
  {
    std::lock_guard g(m_lock);
    m_quit = true;
  }
  // The lock has to be free by the join, because run() must take it again to see m_quit and
  // return.
  m_wake.notify_all();
  m_thread.join();
}

std::optional<std::uint64_t> sound_player::play(const void* image, const sound_stream& stream, bool only_if_quiet) {
  std::uint64_t id;
  {
    std::lock_guard g(m_lock);
    if (only_if_quiet && !is_idle())
      return std::nullopt;
    // The first id is 1, which leaves 0 to mean no sound in m_active and m_reading.
    id = ++m_last_id;
    m_pending = request{id, image, stream};
    m_reading = {};
    m_frames = 0;
    m_error.clear();
  }
  m_wake.notify_all();
  // A sound that was still pending has just been replaced without ever becoming active, so whoever
  // waits for its id must look again.
  m_settled.notify_all();
  return id;
}

void sound_player::stop(std::string reason) {
  {
    std::lock_guard g(m_lock);
    // Using up a number makes the playing sound no longer the latest: if 4 plays, this makes 5,
    // and a late error or frame count from 4 is dropped.
    ++m_last_id;
    m_pending.reset();
    m_reading = {};
    m_frames = 0;
    m_error = std::move(reason);
  }
  m_wake.notify_all();
  m_settled.notify_all();
}

bool sound_player::busy() {
  std::lock_guard g(m_lock);
  return !is_idle();
}

void sound_player::release(const void* image) noexcept {
  if (!image)
    return;
  {
    std::lock_guard g(m_lock);
    if (m_pending && m_pending->image == image)
      m_pending.reset();
    if (m_reading.image == image)
      m_reading = {};
  }
  m_wake.notify_all();
  m_settled.notify_all();
}

void sound_player::wait_until_idle() noexcept {
  std::unique_lock lk(m_lock);
  m_settled.wait(lk, [&] { return is_idle(); });
}

void sound_player::wait_until_ended(std::uint64_t sound) noexcept {
  std::unique_lock lk(m_lock);
  // run() goes from pending to active in one hold of the lock, so no waiter can find the sound in
  // neither place before it has played.
  m_settled.wait(lk, [&] { return (!m_pending || m_pending->id != sound) && m_active != sound; });
}

sound_status sound_player::status() {
  std::lock_guard g(m_lock);
  return {!is_idle(), m_frames, m_error};
}

bool sound_player::must_stop(std::uint64_t id) const noexcept { return m_quit || m_pending || m_reading.id != id; }

// The caller holds m_lock. False means stopped, while true with 0 bytes means the end: 10000 bytes
// through a 4096-byte buffer give 4096, 4096, 1808, then 0.
bool sound_player::take_period(std::uint64_t id, std::size_t& bytes) noexcept {
  if (must_stop(id))
    return false;
  const auto samples = m_reading.stream.samples;
  bytes = std::min(m_buffer.size(), samples.size() - m_read_pos);
  std::memcpy(m_buffer.data(), samples.data() + m_read_pos, bytes);
  m_read_pos += bytes;
  return true;
}

void sound_player::run() noexcept {
  std::unique_lock lk(m_lock);
  for (;;) {
    m_wake.wait(lk, [&] { return m_quit || m_pending; });
    if (m_quit)
      return;
    m_reading = std::move(*m_pending);
    m_pending.reset();
    m_read_pos = 0;
    m_active = m_reading.id;
    const auto format = m_reading.stream.format;
    lk.unlock();
    auto error = play_reading(m_active, format);
    lk.lock();
    if (!error.empty() && m_active == m_last_id)
      m_error = std::move(error);
    if (m_reading.id == m_active)
      m_reading = {};
    m_active = 0;
    m_settled.notify_all();
  }
}

std::string sound_player::play_reading(std::uint64_t id, const sound_format& format) noexcept {
  try {
    std::string error;
    {
      std::lock_guard g(m_lock);
      // A stop or release since run() unlocked has emptied m_reading, so that case ends here too.
      if (m_reading.stream.samples.empty())
        return {}; // nothing to play: the device stays closed
    }
    auto out = alsa_output::open(format, error);
    if (!out)
      return error;
    m_buffer.resize(out->period_frames() * format.frame_bytes);
    // Waiting on m_wake lets a new sound or a stop cut the wait short. It takes m_lock, which is
    // not recursive, so write and drain must be called without it.
    const stop_check stop = [&](std::chrono::milliseconds wait) {
      std::unique_lock lk(m_lock);
      if (wait.count() > 0)
        m_wake.wait_for(lk, wait, [&] { return must_stop(id); });
      return must_stop(id);
    };
    for (;;) {
      std::size_t bytes = 0;
      {
        std::lock_guard g(m_lock);
        if (!take_period(id, bytes))
          return {};
      }
      if (bytes == 0)
        break;
      auto result = out->write({m_buffer.data(), bytes}, stop, error);
      if (result != output_result::Done)
        return error;
      std::lock_guard g(m_lock);
      if (id == m_last_id)
        m_frames += bytes / format.frame_bytes;
    }
    out->drain(stop, error);
    return error;
  } catch (const std::exception& e) {
    return std::string("the player failed: ") + e.what();
  }
}

} // namespace winmm
