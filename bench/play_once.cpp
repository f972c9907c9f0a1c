// Plays one WAV file through PlaySoundA and returns when it has ended: the first Play of
// a process, for the cold-start latency benchmark.
#include <winmm/PlaySound.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2 || std::string(argv[1]) == "--help") {
    std::fprintf(argc == 2 ? stdout : stderr, "usage: play_once FILE.wav\n");
    return argc == 2 ? 0 : 2;
  }
  std::ifstream in(argv[1], std::ios::binary | std::ios::ate);
  std::vector<char> image(in ? static_cast<std::size_t>(in.tellg()) : 0);
  if (image.empty() || !in.seekg(0).read(image.data(), static_cast<std::streamsize>(image.size()))) {
    std::fprintf(stderr, "play_once: cannot read %s\n", argv[1]);
    return 1;
  }
  PlaySoundA(image.data(), nullptr, SND_MEMORY | SND_NODEFAULT);
  const auto status = last_sound_status();
  if (!status.error.empty()) {
    std::fprintf(stderr, "play_once: %s\n", status.error.c_str());
    return 1;
  }
  return 0;
}
