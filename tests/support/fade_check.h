// Comparing what reached ALSA with a sound that was cut short and faded out.
// Header only: the support library does not link the test framework.
#pragma once

#include "wav_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace test_support {

enum class fade_samples { S16, Unchecked };

// Whether `part` is the start of `whole` but for its last fade_bytes at most, where a cut
// sound fades out: for 16-bit samples, the same samples scaled down, never louder, never
// of the other sign.
inline ::testing::AssertionResult starts_with_fading(const bytes& whole, const bytes& part,
                                                     fade_samples samples = fade_samples::S16,
                                                     std::size_t fade_bytes = 2048) {
  if (part.size() > whole.size())
    return ::testing::AssertionFailure() << "longer than the sound: " << part.size() << " > " << whole.size();
  const auto differs = static_cast<std::size_t>(std::mismatch(part.begin(), part.end(), whole.begin()).first - part.begin()) / 2 * 2;
  if (part.size() - differs > fade_bytes)
    return ::testing::AssertionFailure() << "differs at byte " << differs << " of " << part.size();
  for (std::size_t at = differs; samples == fade_samples::S16 && at + 1 < part.size(); at += 2) {
    const auto sample = [&](const bytes& b) {
      return static_cast<int>(static_cast<std::int16_t>(std::to_integer<unsigned>(b[at]) | std::to_integer<unsigned>(b[at + 1]) << 8));
    };
    const int got = sample(part), was = sample(whole);
    if (std::abs(got) > std::abs(was) || (got != 0 && (got < 0) != (was < 0)))
      return ::testing::AssertionFailure() << "not a fade at byte " << at << ": " << got << " for " << was;
  }
  return ::testing::AssertionSuccess();
}

} // namespace test_support
