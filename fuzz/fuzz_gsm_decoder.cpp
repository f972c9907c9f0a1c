// The GSM 6.10 decoder on arbitrary blocks and format fields.
#include "decoder_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static constexpr std::uint16_t tags[] = {winmm::wave_tag::gsm610};
  fuzzing::fuzz_decoder(tags, data, size);
  return 0;
}
