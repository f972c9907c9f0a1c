// The MPEG audio decoder on arbitrary frames and format fields.
#include "decoder_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static constexpr std::uint16_t tags[] = {winmm::wave_tag::mpeg, winmm::wave_tag::mpeg_layer3};
  fuzzing::fuzz_decoder(tags, data, size);
  return 0;
}
