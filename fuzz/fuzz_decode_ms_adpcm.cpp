// Microsoft ADPCM: arbitrary header fields and block data through the player's decoder.
#include "decoder_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return decoder_fuzz::run(data, size, winmm::wave_tag::ms_adpcm, winmm::wave_tag::ms_adpcm);
}
