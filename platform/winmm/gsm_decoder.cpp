// GSM 6.10 as WAV files hold it: 65-byte blocks of two frames (33 bytes, then 32), 320
// samples, decoded by libgsm in its WAV49 mode. libgsm is opened on the first GSM
// sound played.
#include "sound_decoder.h"

#include "dynamic_library.h"

#include <gsm.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>

namespace winmm {
namespace {

constexpr std::size_t block_bytes = 65;
constexpr std::size_t first_frame_bytes = 33;
constexpr std::size_t frame_samples = 160;
constexpr std::size_t block_samples = 2 * frame_samples;

struct gsm_library {
  decltype(&::gsm_create) gsm_create;
  decltype(&::gsm_destroy) gsm_destroy;
  decltype(&::gsm_option) gsm_option;
  decltype(&::gsm_decode) gsm_decode;
};

const gsm_library* load_gsm(std::string& error) {
  static const library_functions<gsm_library> functions("libgsm.so.1", [](dynamic_library& lib, gsm_library& f) {
    WINMM_BIND(lib, f, gsm_create);
    WINMM_BIND(lib, f, gsm_destroy);
    WINMM_BIND(lib, f, gsm_option);
    WINMM_BIND(lib, f, gsm_decode);
  });
  return functions.get(error);
}

class gsm_decoder final : public sound_decoder {
public:
  explicit gsm_decoder(const gsm_library& library) : m_gsm(library), m_state(new_state(library)) {
    if (!m_state)
      throw std::bad_alloc();
  }

  decode_result decode(std::span<const std::byte> data, std::span<std::byte> out) override {
    decode_result r;
    const std::size_t room = out.size() / 2;
    while (r.frames < room) {
      if (m_next == m_decoded && !next_block(data, r))
        break;
      const auto n = std::min(room - r.frames, m_decoded - m_next);
      for (std::size_t i = 0; i < n; ++i) {
        const auto s = static_cast<std::uint16_t>(m_samples[m_next + i]);
        out[2 * (r.frames + i)] = static_cast<std::byte>(s & 0xFF);
        out[2 * (r.frames + i) + 1] = static_cast<std::byte>(s >> 8);
      }
      m_next += n;
      r.frames += n;
    }
    r.end = m_ended && m_next == m_decoded;
    return r;
  }

  void reset() noexcept override {
    // A new state, for libgsm keeps both the filter history and which half of a block
    // comes next.
    m_state = new_state(m_gsm);
    m_pos = 0;
    m_next = m_decoded = 0;
    m_ended = false;
  }

private:
  struct state_destroyer {
    const gsm_library* gsm;
    void operator()(gsm_state* s) const noexcept { gsm->gsm_destroy(s); }
  };
  using state_ptr = std::unique_ptr<gsm_state, state_destroyer>;

  static state_ptr new_state(const gsm_library& library) noexcept {
    state_ptr s(library.gsm_create(), state_destroyer{&library});
    int on = 1;
    if (s && library.gsm_option(s.get(), GSM_OPT_WAV49, &on) < 0)
      s.reset();
    return s;
  }

  // Decodes the block at m_pos into m_samples; false at the end of the data or damage.
  bool next_block(std::span<const std::byte> data, decode_result& r) {
    if (m_ended)
      return false;
    if (!m_state)
      throw std::bad_alloc(); // a reset could not make a new state
    const auto left = data.size() - std::min(m_pos, data.size());
    if (left < block_bytes) {
      m_ended = true;
      // Writers pad an odd run of blocks to an even size inside the chunk: that byte is no sound.
      const bool pad_byte = left == 1 && m_pos % 2 == 1;
      if (left > 0 && !pad_byte)
        r.damage = "the last " + std::to_string(left) + " bytes of GSM data, less than a whole block, were skipped";
      return false;
    }
    // libgsm takes non-const bytes; it gets a copy rather than the image.
    std::array<gsm_byte, block_bytes> block;
    std::memcpy(block.data(), data.data() + m_pos, block_bytes);
    if (m_gsm.gsm_decode(m_state.get(), block.data(), m_samples.data()) < 0 ||
        m_gsm.gsm_decode(m_state.get(), block.data() + first_frame_bytes, m_samples.data() + frame_samples) < 0) {
      m_ended = true;
      r.damage = "GSM block " + std::to_string(m_pos / block_bytes + 1) + " could not be decoded; it and the rest were skipped";
      return false;
    }
    m_pos += block_bytes;
    m_next = 0;
    m_decoded = block_samples;
    return true;
  }

  const gsm_library& m_gsm;
  state_ptr m_state;
  std::size_t m_pos = 0; // the next block's offset in the data
  std::array<gsm_signal, block_samples> m_samples{};
  std::size_t m_next = 0, m_decoded = 0; // what of m_samples is handed out, and held
  bool m_ended = false;
};

bool takes(const wave_format_chunk& f) noexcept { return f.tag == wave_tag::gsm610; }

std::variant<sound_format, unplayable> check(const wave_format_chunk& f) {
  if (f.channels != 1)
    return unplayable{"GSM 6.10 is mono, but the format gives " + std::to_string(f.channels) + " channels"};
  if (f.block_align != block_bytes)
    return unplayable{"GSM 6.10 in a WAV file comes in 65-byte blocks, but the format gives " +
                      std::to_string(f.block_align)};
  if (f.rate == 0)
    return unplayable{"the sample rate is 0"};
  return sound_format{sample_encoding::S16, 1, f.rate, 2};
}

std::unique_ptr<sound_decoder> make(const wave_format_chunk&, std::string& error) {
  const auto* library = load_gsm(error);
  if (!library)
    return nullptr;
  return std::make_unique<gsm_decoder>(*library);
}

bool open_library(std::string& error) { return load_gsm(error) != nullptr; }

constexpr decoder_family gsm_family{takes, check, make, open_library};
const decoder_registration registration(gsm_family);

} // namespace
} // namespace winmm
