// ALSA configurations for tests, and reading back the captured sound.
#include "alsa_sandbox.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace test_support {
namespace {

// take_capture treats everything past this offset as samples, so a file of exactly 44 bytes gives
// a filled-in format and no samples, while a shorter one is an error.
constexpr std::size_t wav_header_size = 44;
constexpr int small_pipe = 4096;

// Empty until route_alsa has run. Being a local static, it is built on first use, inside the
// sandbox constructor, and so outlives the sandbox object.
std::string& sandbox_dir() {
  static std::string dir;
  return dir;
}

std::string named_device(const std::string& name, const std::string& dir) {
  return "pcm." + name + " { type file slave.pcm \"sink\" file \"" + dir + "/" + name + ".wav\" format \"wav\" }\n";
}

std::string make_config(alsa_route route, const std::string& dir) {
  const std::string capture = dir + (route == alsa_route::CaptureFifo ? "/capture.fifo" : "/capture.wav");
  std::string pcm;
  switch (route) {
  case alsa_route::CaptureFile:
    pcm = "pcm.default { type file slave.pcm \"sink\" file \"" + capture + "\" format \"wav\" }\n";
    break;
  case alsa_route::CaptureFifo:
    if (mkfifo(capture.c_str(), 0600) != 0)
      throw std::runtime_error("mkfifo failed");
    // A test that fails mid-sound closes the reader: the player should see an error, not die.
    std::signal(SIGPIPE, SIG_IGN);
    // Raw means that no header precedes the samples: what fifo_reader returns is sound from its
    // first byte, and take_capture does not apply to this route.
    pcm = "pcm.default { type file slave.pcm \"sink\" file \"" + capture + "\" format \"raw\" }\n";
    break;
  case alsa_route::MissingCard:
    pcm = "pcm.default { type hw card \"NoSuchCardForWaveTests\" }\n";
    break;
  case alsa_route::Null:
    pcm = "pcm.default { type null }\n";
    break;
  }
  // The temporary stream closes at the end of this statement, so the configuration is on disk
  // before route_alsa points ALSA at it.
  std::ofstream(dir + "/asound.conf") << "pcm.sink { type null }\n"
                                      << pcm << named_device(first_named_device, dir)
                                      << named_device(second_named_device, dir);
  return route == alsa_route::CaptureFile || route == alsa_route::CaptureFifo ? capture : std::string();
}

// Little-endian value of n bytes, at most 4, taken from the highest down: 44 AC 00 00 gives
// 0xAC44, which is 44100. The caller must have checked that at + n lies within b.
std::uint32_t le(const bytes& b, std::size_t at, std::size_t n) {
  std::uint32_t v = 0;
  for (std::size_t i = n; i-- > 0;)
    v = v << 8 | static_cast<std::uint8_t>(b[at + i]);
  return v;
}

} // namespace

const std::string& route_alsa(alsa_route route) {
  struct sandbox {
    std::string dir;
    std::string capture;
    explicit sandbox(alsa_route r) {
      // mkdtemp writes the unique suffix over the X's in place, hence a mutable string.
      std::string tmpl = (std::filesystem::temp_directory_path() / "wave-alsa-XXXXXX").string();
      if (!mkdtemp(tmpl.data()))
        throw std::runtime_error("mkdtemp failed");
      dir = tmpl;
      sandbox_dir() = dir;
      capture = make_config(r, dir);
      setenv("ALSA_CONFIG_PATH", (dir + "/asound.conf").c_str(), 1);
      const std::string home = dir + "/home";
      std::filesystem::create_directory(home);
      setenv("HOME", home.c_str(), 1);
      for (const char* xdg : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        setenv(xdg, home.c_str(), 1);
    }
    ~sandbox() {
      // With an error_code, a failed removal is ignored instead of throwing out of a destructor at
      // exit.
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    }
  };
  // Built once, so the route of any later call is ignored. If the constructor throws, the next
  // call tries again with its own route.
  static const sandbox s(route);
  return s.capture;
}

std::string named_device_capture(const std::string& device) { return sandbox_dir() + "/" + device + ".wav"; }

capture take_capture(const std::string& path) {
  capture c;
  if (!std::filesystem::exists(path))
    return c;
  bytes b = read_file(path);
  // Removed before the size check, so that even a file that is too short cannot be taken again as
  // the result of the next sound.
  std::filesystem::remove(path);
  if (b.size() < wav_header_size)
    throw std::runtime_error("capture file shorter than its header");
  c.channels = static_cast<std::uint16_t>(le(b, 22, 2));
  c.rate = le(b, 24, 4);
  c.bits = static_cast<std::uint16_t>(le(b, 34, 2));
  c.samples.assign(b.begin() + wav_header_size, b.end());
  return c;
}

fifo_reader::fifo_reader(const std::string& path) {
  // Opened without blocking, so that the player's open of the write end finds a reader.
  m_fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (m_fd < 0)
    throw std::runtime_error("cannot open " + path);
  fcntl(m_fd, F_SETPIPE_SZ, small_pipe);
}

fifo_reader::~fifo_reader() { close(m_fd); }

// Stops at the first read that gives nothing, so an empty pipe and one without a writer look the
// same here.
bytes fifo_reader::read_available() {
  bytes out;
  std::byte chunk[4096];
  for (;;) {
    auto n = read(m_fd, chunk, sizeof chunk);
    if (n <= 0)
      return out;
    out.insert(out.end(), chunk, chunk + n);
  }
}

bytes fifo_reader::read_at_least(std::size_t size, int timeout_s) {
  bytes out;
  std::byte chunk[4096];
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
  // No more than asked for: a writer as fast as the reader would otherwise be followed to
  // the end of its sound, and what the caller meant to do mid-sound would come too late.
  while (out.size() < size && std::chrono::steady_clock::now() < give_up) {
    // For a size of 5000, the first read asks for 4096 bytes and, if it gets them all, the next
    // for 904.
    const auto n = read(m_fd, chunk, std::min(sizeof chunk, size - out.size()));
    // Zero, meaning no writer, is waited out like an empty pipe, so this may be called before the
    // player opens its end.
    if (n > 0)
      out.insert(out.end(), chunk, chunk + n);
    else
      std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return out;
}

bytes fifo_reader::read_until_closed(int timeout_s) {
  bytes out;
  std::byte chunk[4096];
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
  while (std::chrono::steady_clock::now() < give_up) {
    // The descriptor is non-blocking, so a silent writer gives EAGAIN and the loop gets back to
    // its deadline.
    const auto n = read(m_fd, chunk, sizeof chunk);
    if (n == 0)
      break; // no writer left
    if (n > 0)
      out.insert(out.end(), chunk, chunk + n);
    else if (errno == EAGAIN)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    else
      break;
  }
  return out;
}

} // namespace test_support
