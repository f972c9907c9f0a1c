// MPEG audio layers 1, 2 and 3 through libmpg123, fed from the image a frame at a time,
// so that what it holds stays a few frames however long the sound. The frames are found
// here: junk between them is looked through, and a frame found after junk is taken only
// when the header after it checks out too, as ffmpeg's and mpg123's own parsers do, so
// that junk that happens to hold one header never reaches libmpg123 as a loud burst.
// libmpg123 is opened on the first MPEG sound played.
#include "winmm/decoders/mpeg_frame_header.h"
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

// Calls that neither make sound nor take input, in a row, before the decoder is given up.
constexpr int stalled_calls_limit = 64;
constexpr std::size_t id3v1_bytes = 128;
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
// It is fed whole frames, so it decodes each without waiting for the next header.
handle_ptr new_handle(const mpg123_library& f, long rate, int channels, std::string& error) noexcept {
  int rc = MPG123_OK;
  handle_ptr h(f.mpg123_new(nullptr, &rc), handle_deleter{&f});
  if (h) {
    // Quiet: libmpg123 would otherwise tell the terminal about every damaged frame.
    rc = f.mpg123_param(h.get(), MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_NO_READAHEAD, 0);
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
  mpeg_decoder(const mpg123_library& f, handle_ptr h, std::uint32_t rate, std::uint16_t channels, bool layer3)
      : m_f(f), m_handle(std::move(h)), m_rate(rate), m_channels(channels), m_layer3(layer3) {}

protected:
  decode_result decode_next(std::span<const std::byte> data, std::span<std::byte> out) override {
    decode_result r;
    if (!m_handle)
      throw std::bad_alloc(); // a reset could not make a new handle
    const std::size_t frame_bytes = 2u * m_channels;
    const std::size_t room = out.size() / frame_bytes * frame_bytes;
    std::size_t written = 0;
    m_read_this_call = 0;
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
      unsigned char* audio = nullptr;
      std::size_t bytes = 0;
      off_t frame_number = 0;
      const int rc = m_f.mpg123_decode_frame(m_handle.get(), &frame_number, &audio, &bytes);
      if (rc == MPG123_OK) {
        progress = true;
        // Whole frames of output only, so that a forged frame cannot split one.
        m_decoded = {reinterpret_cast<const std::byte*>(audio), audio ? bytes / frame_bytes * frame_bytes : 0};
      } else if (rc == MPG123_NEED_MORE) {
        const auto fed = feed_next_frame(data, m_frames + written / frame_bytes);
        if (fed == feed_result::share_used)
          break; // junk is looked through a share a call
        m_ended = fed == feed_result::none_left;
        progress = true;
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

  void restart() noexcept override {
    std::string ignored;
    m_handle.reset();
    m_handle = new_handle(m_f, m_rate, m_channels, ignored);
    m_scan = 0;
    m_fed_end = 0;
    m_frames = 0;
    m_frames_fed = 0;
    m_ended = false;
    m_decoded = {};
    m_other_format = 0;
    m_skipped_bytes = 0;
    m_skipped_places = 0;
    m_first_skip_frames = 0;
    m_fatal.clear();
  }

  std::string damage_so_far() const override { return damage_report(); }

private:
  enum class feed_result { fed, share_used, none_left };

  // Hands libmpg123 the next frame of the data: the first one on from where the last
  // ended whose next header is of the same stream too, or that ends the data. Bytes
  // before it are junk, and so is the frame that junk follows: cut into by it, most
  // likely. A frame of another rate, channel count or layer than the format chunk's is
  // junk too.
  feed_result feed_next_frame(std::span<const std::byte> data, std::uint64_t frames_so_far) {
    const std::size_t junk_from = m_scan;
    for (; m_scan + 4 <= data.size(); ++m_scan) {
      if (++m_read_this_call > max_input_per_decode)
        return feed_result::share_used;
      if (data[m_scan] != std::byte{0xFF})
        continue;
      const auto h = read_mpeg_frame_header(data, m_scan);
      if (!h || h->length > data.size() - m_scan || !ends_here_or_goes_on(data, *h, m_scan + h->length))
        continue;
      if (!is_ours(*h)) {
        ++m_other_format;
        continue;
      }
      // Junk before the first frame (a tag, say) is no damage.
      if (m_frames_fed > 0 && m_scan > junk_from) {
        if (m_skipped_places++ == 0)
          m_first_skip_frames = frames_so_far;
        m_skipped_bytes += m_scan - junk_from;
      }
      return feed(data, m_scan, *h);
    }
    m_scan = data.size();
    return feed_result::none_left;
  }

  // Whether a frame of this header ending at `next` is followed by a frame of the same
  // stream, or by the end of the data (a pad byte, an ID3v1 tag).
  static bool ends_here_or_goes_on(std::span<const std::byte> data, const mpeg_frame_header& h, std::size_t next) {
    const std::size_t left = data.size() - next;
    if (left < 4 || (left == id3v1_bytes && std::to_integer<char>(data[next]) == 'T' &&
                     std::to_integer<char>(data[next + 1]) == 'A' && std::to_integer<char>(data[next + 2]) == 'G'))
      return true;
    const auto after = read_mpeg_frame_header(data, next);
    return after && same_mpeg_stream(h, *after);
  }

  // Of the format chunk's rate, channels and layer: its tag tells layer 3 from layers 1 and 2.
  bool is_ours(const mpeg_frame_header& h) const noexcept {
    return h.rate == m_rate && h.channels == m_channels && (h.layer == 3) == m_layer3;
  }

  feed_result feed(std::span<const std::byte> data, std::size_t at, const mpeg_frame_header& h) {
    // After junk, libmpg123 starts over: a layer III frame takes part of its data from the
    // frames before it, and those it was given last are not the ones this frame means.
    // Anew, it plays such a frame as silence rather than as noise.
    int rc = m_frames_fed > 0 && at != m_fed_end ? m_f.mpg123_open_feed(m_handle.get()) : MPG123_OK;
    if (rc == MPG123_OK)
      rc = m_f.mpg123_feed(m_handle.get(), reinterpret_cast<const unsigned char*>(data.data() + at), h.length);
    if (rc != MPG123_OK) {
      stop(error_text(rc), m_frames);
      return feed_result::none_left;
    }
    m_scan = m_fed_end = at + h.length;
    m_read_this_call += h.length;
    ++m_frames_fed;
    return feed_result::fed;
  }

  std::string damage_report() const {
    std::string report;
    if (m_frames == 0 && m_fatal.empty())
      return m_other_format > 0 ? "the MPEG frames do not match the format chunk's " + std::to_string(m_rate) +
                                      " Hz, " + std::to_string(m_channels) +
                                      (m_channels == 1 ? " channel and " : " channels and ") +
                                      (m_layer3 ? "layer 3" : "layers 1 and 2")
                                : "the data holds no MPEG audio frame";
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
               std::to_string(m_channels) + " channels",
           m_frames);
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
  bool m_layer3;
  std::size_t m_scan = 0;           // where the next frame is looked for
  std::size_t m_fed_end = 0;        // where the last frame fed ends
  std::size_t m_read_this_call = 0; // bytes looked through or fed in this call
  std::uint64_t m_frames = 0;
  std::uint64_t m_frames_fed = 0;
  bool m_ended = false;
  // What libmpg123 decoded and has not been handed out yet: a view into its own buffer,
  // valid until the next call into the handle.
  std::span<const std::byte> m_decoded;
  std::size_t m_other_format = 0; // frames of another rate or channel count, skipped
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
  auto h = new_handle(*mpg123, f.rate, f.channels, error);
  if (!h)
    return nullptr;
  return std::make_unique<mpeg_decoder>(*mpg123, std::move(h), f.rate, f.channels, f.tag == wave_tag::mpeg_layer3);
}

bool open_library(std::string& error) { return load_mpg123(error) != nullptr; }

constexpr decoder_family mpeg_family{takes, check, make, open_library, false};
const decoder_registration registration(mpeg_family);

} // namespace
} // namespace winmm
