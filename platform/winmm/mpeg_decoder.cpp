// MPEG audio layers 1, 2 and 3 through libmpg123, fed from the image a little at a time,
// so that what it holds stays a few frames however long the sound. libmpg123 is opened
// on the first MPEG sound played.
#include "sound_decoder.h"

#include "dynamic_library.h"

#include <mpg123.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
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
  decltype(&::mpg123_read) mpg123_read;
  decltype(&::mpg123_plain_strerror) mpg123_plain_strerror;
  decltype(&::mpg123_strerror) mpg123_strerror;
};

const mpg123_library* load_mpg123(std::string& error) {
  static const library_functions<mpg123_library> functions(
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
        WINMM_BIND(lib, f, mpg123_read);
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
  return functions.get(error);
}

struct handle_deleter {
  const mpg123_library* mpg123;
  void operator()(mpg123_handle* h) const noexcept { mpg123->mpg123_delete(h); }
};
using handle_ptr = std::unique_ptr<mpg123_handle, handle_deleter>;

// A handle set to decode to exactly this PCM and nothing else; null with the reason.
handle_ptr new_handle(const mpg123_library& f, long rate, int channels, std::string& error) noexcept {
  int rc = MPG123_OK;
  handle_ptr h(f.mpg123_new(nullptr, &rc), handle_deleter{&f});
  if (h) {
    // Quiet: libmpg123 would otherwise tell the terminal about every damaged frame.
    rc = f.mpg123_param(h.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0);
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

class mpeg_decoder final : public sound_decoder {
public:
  mpeg_decoder(const mpg123_library& f, handle_ptr h, std::uint32_t rate, std::uint16_t channels)
      : m_f(f), m_handle(std::move(h)), m_rate(rate), m_channels(channels) {}

  decode_result decode(std::span<const std::byte> data, std::span<std::byte> out) override {
    decode_result r;
    if (!m_handle)
      throw std::bad_alloc(); // a reset could not make a new handle
    const std::size_t frame_bytes = 2u * m_channels;
    const std::size_t room = out.size() / frame_bytes * frame_bytes;
    std::size_t written = 0;
    int stalled = 0;
    while (written < room && !m_ended) {
      std::size_t done = 0;
      const int rc = m_f.mpg123_read(m_handle.get(), out.data() + written, room - written, &done);
      written += done;
      bool progress = done > 0;
      if (rc == MPG123_NEED_MORE) {
        progress = feed(data, r) || progress;
      } else if (rc == MPG123_NEW_FORMAT) {
        check_format(r);
      } else if (rc == MPG123_DONE) {
        m_ended = true;
      } else if (rc != MPG123_OK) {
        stop(r, error_text(rc), m_frames + written / frame_bytes);
      }
      if (!progress && !m_ended && ++stalled > stalled_calls_limit)
        stop(r, "the decoder stopped making progress", m_frames + written / frame_bytes);
      else if (progress)
        stalled = 0;
    }
    r.frames = written / frame_bytes;
    if constexpr (std::endian::native == std::endian::big)
      for (std::size_t i = 0; i + 1 < written; i += 2)
        std::swap(out[i], out[i + 1]);
    m_frames += r.frames;
    r.end = m_ended;
    if (r.end && m_frames == 0 && r.damage.empty())
      r.damage = "the data holds no MPEG audio frame";
    return r;
  }

  void reset() noexcept override {
    std::string ignored;
    m_handle = new_handle(m_f, m_rate, m_channels, ignored);
    m_pos = 0;
    m_frames = 0;
    m_ended = false;
  }

private:
  // Hands libmpg123 the next piece of the data; false when there is none left.
  bool feed(std::span<const std::byte> data, decode_result& r) {
    if (m_pos >= data.size()) {
      m_ended = true; // what is left in libmpg123 is less than a frame
      return false;
    }
    const auto n = std::min(feed_bytes, data.size() - m_pos);
    const int rc = m_f.mpg123_feed(m_handle.get(), reinterpret_cast<const unsigned char*>(data.data() + m_pos), n);
    if (rc != MPG123_OK) {
      stop(r, error_text(rc), m_frames);
      return false;
    }
    m_pos += n;
    return true;
  }

  // The handle's own account for a generic error, which names the actual fault.
  std::string error_text(int rc) const {
    const char* text = rc == MPG123_ERR ? m_f.mpg123_strerror(m_handle.get()) : m_f.mpg123_plain_strerror(rc);
    return text ? text : "error " + std::to_string(rc);
  }

  void check_format(decode_result& r) {
    long rate = 0;
    int channels = 0, encoding = 0;
    if (m_f.mpg123_getformat(m_handle.get(), &rate, &channels, &encoding) != MPG123_OK || rate != m_rate ||
        channels != m_channels || encoding != MPG123_ENC_SIGNED_16)
      stop(r, "the frames do not match the format chunk's " + std::to_string(m_rate) + " Hz and " +
                  std::to_string(m_channels) + " channels", m_frames);
  }

  // Ends the sound at damage met after `frames` frames of sound.
  void stop(decode_result& r, const std::string& why, std::uint64_t frames) {
    m_ended = true;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", static_cast<double>(frames) / m_rate);
    r.damage = std::string("the MPEG data could not be decoded after ") + seconds + " s of sound (" + why +
               "); the rest was skipped";
  }

  const mpg123_library& m_f;
  handle_ptr m_handle;
  std::uint32_t m_rate;
  std::uint16_t m_channels;
  std::size_t m_pos = 0; // what of the data has been fed
  std::uint64_t m_frames = 0;
  bool m_ended = false;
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
  auto h = new_handle(*mpg123, f.rate, f.channels, error);
  if (!h)
    return nullptr;
  return std::make_unique<mpeg_decoder>(*mpg123, std::move(h), f.rate, f.channels);
}

bool open_library(std::string& error) { return load_mpg123(error) != nullptr; }

constexpr decoder_family mpeg_family{takes, check, make, open_library};
const decoder_registration registration(mpeg_family);

} // namespace
} // namespace winmm
