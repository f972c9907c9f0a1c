// The checked-in GSM and MPEG fixtures with their reference decodes, and how a decode
// is compared with a reference.
#pragma once

#include "wav_builder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

// Little-endian 16-bit samples.
std::vector<std::int16_t> to_samples(std::span<const std::byte> pcm);

// Signal to noise in dB of `got` against `reference`, at the lag (in samples, whole
// frames only) within max_lag where it is best; 200 when they match exactly.
double best_snr_db(const std::vector<std::int16_t>& reference, const std::vector<std::int16_t>& got, int channels,
                   int max_lag = 3000);

struct mpeg_fixture {
  std::string name; // NAME.wav, with its mpg123 decode in NAME.s16
  int channels;
};
inline const mpeg_fixture mpeg_fixtures[] = {{"mpeg_layer3_stereo", 2}, {"mpeg_layer2_mono", 1}};

} // namespace test_support
