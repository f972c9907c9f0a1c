// MPEG audio layers 1, 2 and 3 through libmpg123, fed from the image a little at a time,
// so that what it holds stays a few frames however long the sound. libmpg123 is opened
// on the first MPEG sound played.
#include "winmm/decoders/sound_decoder.h"

#include "winmm/player/dynamic_library.h"

#include <mpg123.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace winmm {
namespace {

// Enough for a few frames at any bit rate, little enough to stay in the cache.
constexpr std::size_t feed_bytes = 4096;
// Calls that neither make sound nor take input, in a row, before the decoder is given up.
constexpr int stalled_calls_limit = 64;
constexpr std::array<std::uint32_t, 9> mpeg_rates = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};

struct mpg123_library {
  decltype(&::mpg123_init) mpg123_init;
  decltype(&::mpg123_new) mpg123_new;
  decltype(&::mpg123_delete) mpg123_delete;
  decltype(&::mpg123_param) mpg123_param;
  decltype(&::mpg123_format_none) mpg123_format_none;
  decltype(&::mpg123_format) mpg123_format;
  decltype(&::mpg123_getformat) mpg123_getformat;
  decltype(&::mpg123_open_feed) mpg123_open_feed;
  decltype(&::mpg123_feed) mpg123_feed;
  decltype(&::mpg123_decode_frame) mpg123_decode_frame;
  decltype(&::mpg123_framepos) mpg123_framepos;
  decltype(&::mpg123_info) mpg123_info;
  decltype(&::mpg123_plain_strerror) mpg123_plain_strerror;
  decltype(&::mpg123_strerror) mpg123_strerror;
};

const mpg123_library* load_mpg123(std::string& error) {
  // Never destroyed: the player's thread may still call through it while the process exits.
  static const auto* functions = new library_functions<mpg123_library>(
      "libmpg123.so.0",
      [](dynamic_library& lib, mpg123_library& f) {
        WINMM_BIND(lib, f, mpg123_init);
        WINMM_BIND(lib, f, mpg123_new);
        WINMM_BIND(lib, f, mpg123_delete);
        WINMM_BIND(lib, f, mpg123_param);
        WINMM_BIND(lib, f, mpg123_format_none);
        WINMM_BIND(lib, f, mpg123_format);
        WINMM_BIND(lib, f, mpg123_getformat);
        WINMM_BIND(lib, f, mpg123_open_feed);
        WINMM_BIND(lib, f, mpg123_feed);
        WINMM_BIND(lib, f, mpg123_decode_frame);
        WINMM_BIND(lib, f, mpg123_framepos);
        WINMM_BIND(lib, f, mpg123_info);
        WINMM_BIND(lib, f, mpg123_plain_strerror);
        WINMM_BIND(lib, f, mpg123_strerror);
      },
      [](mpg123_library& f) {
        f.mpg123_init(); // needed by old versions, harmless since
        // The first handle builds libmpg123's tables (about 0.1 ms): here, outside the
        // player's lock, rather than in the first make().
        int rc = MPG123_OK;
        if (auto* h = f.mpg123_new(nullptr, &rc))
          f.mpg123_delete(h);
      });
  return functions->get(error);
}

struct handle_deleter {
  const mpg123_library* mpg123;
  void operator()(mpg123_handle* h) const noexcept { mpg123->mpg123_delete(h); }
};
using handle_ptr = std::unique_ptr<mpg123_handle, handle_deleter>;

// A handle set to decode to exactly this PCM and nothing else; null with the reason.
// Without read-ahead it decodes a frame without waiting for the next header: the only
// way to a lone frame, but it loses its footing in leading junk, so only a retry uses it.
handle_ptr new_handle(const mpg123_library& f, long rate, int channels, bool no_read_ahead,
                      std::string& error) noexcept {
  int rc = MPG123_OK;
  handle_ptr h(f.mpg123_new(nullptr, &rc), handle_deleter{&f});
  if (h) {
    // Quiet: libmpg123 would otherwise tell the terminal about every damaged frame.
    long flags = MPG123_QUIET;
    if (no_read_ahead)
      flags |= MPG123_NO_READAHEAD;
    rc = f.mpg123_param(h.get(), MPG123_ADD_FLAGS, flags, 0);
    // Junk of any length is looked through for the next frame, as ffmpeg does.
    if (rc == MPG123_OK)
      rc = f.mpg123_param(h.get(), MPG123_RESYNC_LIMIT, -1, 0);
    if (rc == MPG123_OK)
      rc = f.mpg123_format_none(h.get());
    if (rc == MPG123_OK)
      rc = f.mpg123_format(h.get(), rate, channels == 1 ? MPG123_MONO : MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (rc == MPG123_OK)
      rc = f.mpg123_open_feed(h.get());
  }
  if (!h || rc != MPG123_OK) {
    try {
      const char* text = f.mpg123_plain_strerror(rc);
      error = std::string("libmpg123 cannot start a decoder: ") + (text ? text : "error " + std::to_string(rc));
    } catch (...) {
    }
    h.reset();
  }
  return h;
}

std::string seconds_text(std::uint64_t frames, std::uint32_t rate) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", static_cast<double>(frames) / rate);
  return text;
}

class mpeg_decoder final : public sound_decoder {
public:
  mpeg_decoder(const mpg123_library& f, handle_ptr h, std::uint32_t rate, std::uint16_t channels)
      : m_f(f), m_handle(std::move(h)), m_rate(rate), m_channels(channels) {}

  decode_result decode_next(std::span<const std::byte> data, std::span<std::byte> out) override {
    decode_result r;
    if (!m_handle)
      throw std::bad_alloc(); // a reset could not make a new handle
    const std::size_t frame_bytes = 2u * m_channels;
    const std::size_t room = out.size() / frame_bytes * frame_bytes;
    std::size_t written = 0;
    m_fed_this_call = 0;
    int stalled = 0;
    while (written < room && !m_ended) {
      bool progress = false;
      if (!m_decoded.empty()) {
        const auto n = std::min(room - written, m_decoded.size());
        std::memcpy(out.data() + written, m_decoded.data(), n);
        m_decoded = m_decoded.subspan(n);
        written += n;
        continue;
      }
      off_t frame_number = 0;
      unsigned char* audio = nullptr;
      std::size_t bytes = 0;
      const int rc = m_f.mpg123_decode_frame(m_handle.get(), &frame_number, &audio, &bytes);
      if (rc == MPG123_OK) {
        progress = true;
        note_frame_position(m_frames + written / frame_bytes);
        // Whole frames of output only, so that a forged frame cannot split one.
        m_decoded = {reinterpret_cast<const std::byte*>(audio), audio ? bytes / frame_bytes * frame_bytes : 0};
      } else if (rc == MPG123_NEED_MORE) {
        // Junk is looked through a share at a time, a call each.
        if (m_pos < data.size() && m_fed_this_call >= max_input_per_decode)
          break;
        progress = feed(data, m_frames + written / frame_bytes == 0);
      } else if (rc == MPG123_NEW_FORMAT) {
        check_format();
      } else if (rc == MPG123_DONE) {
        m_ended = true;
      } else {
        stop(error_text(rc), m_frames + written / frame_bytes);
      }
      if (!progress && !m_ended && ++stalled > stalled_calls_limit)
        stop("the decoder stopped making progress", m_frames + written / frame_bytes);
      else if (progress)
        stalled = 0;
    }
    r.frames = written / frame_bytes;
    if constexpr (std::endian::native == std::endian::big)
      for (std::size_t i = 0; i + 1 < written; i += 2)
        std::swap(out[i], out[i + 1]);
    m_frames += r.frames;
    r.end = m_ended && m_decoded.empty();
    if (r.end)
      r.damage = damage_report();
    return r;
  }

  void restart() noexcept override { start_over(false); }
  std::string damage_so_far() const override { return damage_report(); }

private:
  // A new handle at the start of the data; null when it cannot be had, which the next
  // decode reports.
  void start_over(bool no_read_ahead) noexcept {
    std::string ignored;
    m_handle.reset();
    m_handle = new_handle(m_f, m_rate, m_channels, no_read_ahead, ignored);
    m_no_read_ahead = no_read_ahead;
    m_pos = 0;
    m_frames = 0;
    m_ended = false;
    m_decoded = {};
    m_next_frame_at = -1;
    m_skipped_bytes = 0;
    m_skipped_places = 0;
    m_first_skip_frames = 0;
    m_fatal.clear();
  }

  // Hands libmpg123 the next piece of the data; false when there is none left. A lone
  // frame is held back for want of a next header: when the data ends with nothing
  // decoded, it is read again without read-ahead.
  bool feed(std::span<const std::byte> data, bool nothing_decoded) {
    if (m_pos >= data.size()) {
      if (nothing_decoded && !m_no_read_ahead) {
        start_over(true);
        if (!m_handle)
          throw std::bad_alloc();
        return true;
      }
      m_ended = true; // what is left in libmpg123 is less than a frame
      return false;
    }
    const auto n = std::min(feed_bytes, data.size() - m_pos);
    const int rc = m_f.mpg123_feed(m_handle.get(), reinterpret_cast<const unsigned char*>(data.data() + m_pos), n);
    if (rc != MPG123_OK) {
      stop(error_text(rc), m_frames);
      return false;
    }
    m_pos += n;
    m_fed_this_call += n;
    return true;
  }

  // Counts the bytes between the end of the previous frame and this one: junk that
  // libmpg123 looked through.
  void note_frame_position(std::uint64_t frames_before) {
    const auto at = static_cast<long long>(m_f.mpg123_framepos(m_handle.get()));
    mpg123_frameinfo info{};
    if (m_f.mpg123_info(m_handle.get(), &info) != MPG123_OK || info.framesize <= 0)
      return;
    if (m_next_frame_at >= 0 && at > m_next_frame_at) {
      if (m_skipped_places++ == 0)
        m_first_skip_frames = frames_before;
      m_skipped_bytes += static_cast<std::uint64_t>(at - m_next_frame_at);
    }
    m_next_frame_at = at + info.framesize;
  }

  std::string damage_report() const {
    std::string report;
    if (m_frames == 0 && m_fatal.empty())
      return "the data holds no MPEG audio frame";
    if (m_skipped_places > 0)
      report = std::to_string(m_skipped_bytes) + " bytes of the data held no MPEG audio and were skipped, " +
               (m_skipped_places == 1 ? "after " : "in " + std::to_string(m_skipped_places) +
                                                          " places, the first after ") +
               seconds_text(m_first_skip_frames, m_rate) + " of sound";
    if (!m_fatal.empty())
      report += (report.empty() ? "" : "; ") + m_fatal;
    return report;
  }

  // The handle's own account for a generic error, which names the actual fault.
  std::string error_text(int rc) const {
    const char* text = rc == MPG123_ERR ? m_f.mpg123_strerror(m_handle.get()) : m_f.mpg123_plain_strerror(rc);
    return text ? text : "error " + std::to_string(rc);
  }

  void check_format() {
    long rate = 0;
    int channels = 0, encoding = 0;
    if (m_f.mpg123_getformat(m_handle.get(), &rate, &channels, &encoding) != MPG123_OK || rate != m_rate ||
        channels != m_channels || encoding != MPG123_ENC_SIGNED_16)
      stop("the frames do not match the format chunk's " + std::to_string(m_rate) + " Hz and " +
                  std::to_string(m_channels) + " channels", m_frames);
  }

  // Ends the sound at damage met after `frames` frames of sound.
  void stop(const std::string& why, std::uint64_t frames) {
    m_ended = true;
    m_decoded = {};
    m_fatal = "the MPEG data could not be decoded after " + seconds_text(frames, m_rate) + " of sound (" + why +
              "); the rest was skipped";
  }

  const mpg123_library& m_f;
  handle_ptr m_handle;
  std::uint32_t m_rate;
  std::uint16_t m_channels;
  bool m_no_read_ahead = false;
  std::size_t m_pos = 0; // what of the data has been fed
  std::size_t m_fed_this_call = 0;
  std::uint64_t m_frames = 0;
  bool m_ended = false;
  // What libmpg123 decoded and has not been handed out yet: a view into its own buffer,
  // valid until the next call into the handle.
  std::span<const std::byte> m_decoded;
  long long m_next_frame_at = -1; // where the frame after the last decoded one should start
  std::uint64_t m_skipped_bytes = 0;
  std::size_t m_skipped_places = 0;
  std::uint64_t m_first_skip_frames = 0;
  std::string m_fatal;
};

bool takes(const wave_format_chunk& f) noexcept { return f.tag == wave_tag::mpeg || f.tag == wave_tag::mpeg_layer3; }

std::variant<sound_format, unplayable> check(const wave_format_chunk& f) {
  if (f.channels != 1 && f.channels != 2)
    return unplayable{"MPEG audio has 1 or 2 channels, but the format gives " + std::to_string(f.channels)};
  if (std::find(mpeg_rates.begin(), mpeg_rates.end(), f.rate) == mpeg_rates.end())
    return unplayable{"MPEG audio has no sample rate of " + std::to_string(f.rate) + " Hz"};
  return sound_format{sample_encoding::S16, f.channels, f.rate, 2u * f.channels};
}

std::unique_ptr<sound_decoder> make(const wave_format_chunk& f, std::string& error) {
  const auto* mpg123 = load_mpg123(error);
  if (!mpg123)
    return nullptr;
  auto h = new_handle(*mpg123, f.rate, f.channels, false, error);
  if (!h)
    return nullptr;
  return std::make_unique<mpeg_decoder>(*mpg123, std::move(h), f.rate, f.channels);
}

bool open_library(std::string& error) { return load_mpg123(error) != nullptr; }

constexpr decoder_family mpeg_family{takes, check, make, open_library, false};
const decoder_registration registration(mpeg_family);

} // namespace
} // namespace winmm
