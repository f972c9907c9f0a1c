// GSM 6.10: arbitrary header fields and blocks through the player's decoder and libgsm.
#include "decoder_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return decoder_fuzz::run(data, size, winmm::wave_tag::gsm610, winmm::wave_tag::gsm610);
}
