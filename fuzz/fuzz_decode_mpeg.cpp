// MPEG audio: arbitrary header fields and frames through the player's decoder and libmpg123.
#include "decoder_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return decoder_fuzz::run(data, size, winmm::wave_tag::mpeg_layer3, winmm::wave_tag::mpeg);
}
