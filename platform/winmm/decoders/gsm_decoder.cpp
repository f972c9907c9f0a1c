// GSM 6.10 as WAV files hold it: 65-byte blocks of two frames (33 bytes, then 32), 320
// samples, decoded by libgsm in its WAV49 mode. libgsm is opened on the first GSM
// sound played.
#include "winmm/decoders/block_decoder.h"
#include "winmm/player/dynamic_library.h"

#include <gsm.h>

#include <array>
#include <cstdint>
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
  // Never destroyed: the player's thread may still call through it while the process exits.
  static const auto* functions =
      new library_functions<gsm_library>("libgsm.so.1", [](dynamic_library& lib, gsm_library& f) {
        WINMM_BIND(lib, f, gsm_create);
        WINMM_BIND(lib, f, gsm_destroy);
        WINMM_BIND(lib, f, gsm_option);
        WINMM_BIND(lib, f, gsm_decode);
      });
  return functions->get(error);
}

class gsm_decoder final : public block_decoder {
public:
  explicit gsm_decoder(const gsm_library& library)
      : block_decoder(block_bytes, block_samples, 1), m_gsm(library), m_state(new_state(library)) {
    if (!m_state)
      throw std::bad_alloc();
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

  std::optional<block_fault> decode_block(std::span<const std::byte> data,
                                          std::span<std::int16_t> samples) override {
    if (!m_state)
      throw std::bad_alloc(); // a reset could not make a new state
    // libgsm takes non-const bytes; it gets a copy rather than the image.
    std::array<gsm_byte, block_bytes> block;
    std::memcpy(block.data(), data.data(), block_bytes);
    if (m_gsm.gsm_decode(m_state.get(), block.data(), samples.data()) < 0 ||
        m_gsm.gsm_decode(m_state.get(), block.data() + first_frame_bytes, samples.data() + frame_samples) < 0)
      return block_fault{"libgsm could not decode it"};
    return std::nullopt;
  }

  // A new state, for libgsm keeps both the filter history and which half of a block
  // comes next.
  void reset_state() noexcept override { m_state = new_state(m_gsm); }

  const gsm_library& m_gsm;
  state_ptr m_state;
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
  return s16_output(f);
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
