// Waiting on the player in tests that hold a sound mid-way through the FIFO route.
// Header only: the tests that use it link winmm, the support library does not.
#pragma once

#include "alsa_sandbox.h"
#include "fade_check.h"

#include <winmm/PlaySound.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace test_support {

// Waits until the latest sound has reached ALSA, which then stalls on the full pipe.
inline void wait_until_started() {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (last_sound_status().frames_written == 0 && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_GT(last_sound_status().frames_written, 0u);
}

// Lets the player run to the end, keeping everything it writes.
inline bytes read_to_end(fifo_reader& r) {
  bytes got;
  while (last_sound_status().playing) {
    append(got, r.read_available());
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  append(got, r.read_available());
  return got;
}

inline bool starts_with(const bytes& whole, const bytes& part) {
  return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

} // namespace test_support
