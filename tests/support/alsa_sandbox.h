// Gives a test process an ALSA configuration of its own, so that no test needs or
// touches a sound card, and reads back what reached ALSA.
#pragma once

#include "wav_builder.h"

#include <cstdint>
#include <string>

namespace test_support {

enum class alsa_route {
  CaptureFile, // "default" is a file PCM over the null PCM, writing a WAV file
  CaptureFifo, // the same into a FIFO, raw: the test's reading paces the player
  MissingCard, // "default" is a card that no machine has
  Null,        // "default" takes every sound and drops it
};

// Sets ALSA_CONFIG_PATH for this process only, and HOME and the XDG directories to an
// empty home of its own, which the programs it starts inherit. Call before the player's
// first use; a process keeps its first route. Returns the capture path (empty for the
// other routes).
const std::string& route_alsa(alsa_route route);

// Beside "default", every route has two more PCMs, each a file PCM over the null PCM
// writing a WAV file of its own, for tests that choose a device by name.
inline constexpr const char* first_named_device = "capture_one";
inline constexpr const char* second_named_device = "capture_two";
// Where the named device writes; call after route_alsa.
std::string named_device_capture(const std::string& device);

// What the file PCM wrote: the format ALSA was set up with and the sample bytes.
struct capture {
  std::uint16_t channels = 0;
  std::uint32_t rate = 0;
  std::uint16_t bits = 0;
  bytes samples;
};
// Reads and removes the capture file; all zero when nothing reached ALSA.
capture take_capture(const std::string& path);

// The read end of the FIFO route. While nobody reads, the player stalls in ALSA once
// the small pipe is full, mid-sound.
class fifo_reader {
public:
  explicit fifo_reader(const std::string& path);
  fifo_reader(const fifo_reader&) = delete;
  fifo_reader& operator=(const fifo_reader&) = delete;
  ~fifo_reader();
  // Whatever is in the pipe now.
  bytes read_available();
  // Reads until `size` bytes have come, and no more, or timeout_s seconds have passed.
  bytes read_at_least(std::size_t size, int timeout_s = 30);
  // Everything until the writer, which must have opened the pipe, closes it; gives up
  // after timeout_s seconds.
  bytes read_until_closed(int timeout_s = 30);

private:
  int m_fd = -1;
};

} // namespace test_support
