// Writes the example sound the README's first command inspects: a short chime,
// 16-bit stereo at 22050 Hz, made here so no binary from elsewhere is shipped.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

// Builds a whole WAV file in memory and then writes it in one call. This helper appends the low n
// bytes of v, lowest first, as RIFF wants: 22050 is 0x5622, so four bytes come out as 22 56 00 00.
// The main function uses it for the header fields and the samples alike, so the order of its calls
// is the file's layout.
void put(std::vector<unsigned char>& b, std::uint32_t v, int n) {
  for (int i = 0; i < n; ++i, v >>= 8)
    b.push_back(static_cast<unsigned char>(v & 0xFF));
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2 || std::strcmp(argv[1], "--help") == 0) {
    std::fputs("Usage: make_example_wav OUT.wav\nWrites a 0.6 second stereo chime as a PCM WAV file.\n",
               argc == 2 ? stdout : stderr);
    return argc == 2 ? 0 : 64;
  }
  constexpr std::uint32_t rate = 22050, channels = 2, bits = 16, frames = rate * 6 / 10;
  constexpr std::uint32_t align = channels * bits / 8, data = frames * align;
  std::vector<unsigned char> b;
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  // Counts what follows this field: WAVE 4, format chunk 24, data header 8, samples 13230 * 4 =
  // 52920, together 52956.
  put(b, 4 + 24 + 8 + data, 4);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put(b, 16, 4);
  put(b, 1, 2);
  put(b, channels, 2);
  put(b, rate, 4);
  put(b, rate * align, 4);
  put(b, align, 2);
  put(b, bits, 2);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  put(b, data, 4);
  for (std::uint32_t i = 0; i < frames; ++i) {
    double t = static_cast<double>(i) / rate;
    double env = std::exp(-5.0 * t);
    double left = env * std::sin(2 * std::numbers::pi * 660 * t);
    double right = env * std::sin(2 * std::numbers::pi * 990 * t);
    // The signed step keeps negative samples in two's complement: -1 becomes 0xFFFF and is stored
    // as FF FF.
    put(b, static_cast<std::uint16_t>(static_cast<std::int16_t>(left * 12000)), 2);
    put(b, static_cast<std::uint16_t>(static_cast<std::int16_t>(right * 12000)), 2);
  }
  std::FILE* f = std::fopen(argv[1], "wb");
  // Closing is checked too, since buffered bytes may fail to reach the disk only then.
  if (!f || std::fwrite(b.data(), 1, b.size(), f) != b.size() || std::fclose(f) != 0) {
    std::perror(argv[1]);
    return 2;
  }
  return 0;
}
