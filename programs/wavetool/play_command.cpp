// wavetool play: a sound played through TWave, waiting until it has ended.
#include "commands.h"

#include <Wave.h>
#include <winmm/PlaySound.h>

#include <cstdio>
#include <string>

namespace wavetool {
namespace {

constexpr const char* play_help =
    "Usage: wavetool play FILE\n"
    "\n"
    "Loads FILE (a WAV file) through TWave, plays it once on ALSA's \"default\" device\n"
    "and waits until the sound has ended.\n"
    "\n"
    "The player takes PCM 8-bit unsigned, 16, 24 (packed) and 32-bit signed, and 32 and\n"
    "64-bit float samples, plain or in WAVE_FORMAT_EXTENSIBLE, 1 to 8 channels.\n"
    "A file that TWave does not accept is reported on stderr and still handed to the\n"
    "player, as TWave.Play does; it exits 1. When no sound could be played (no sound\n"
    "device, or an encoding the player does not take) the reason goes to stderr and it\n"
    "exits 3. A file that cannot be opened or read exits 2.\n";

} // namespace

int run_play(args a) {
  if (a.size() == 1 && (a[0] == "--help" || a[0] == "-h")) {
    std::fputs(play_help, stdout);
    return exit_ok;
  }
  if (a.size() != 1 || a[0].starts_with("-")) {
    std::fputs(play_help, stderr);
    return exit_usage;
  }
  TWave wave(nullptr);
  int rc = exit_ok;
  try {
    wave.LoadFromFile(std::string(a[0]));
  } catch (const EWave& e) {
    std::fprintf(stderr, "%s\n", e.what());
    rc = exit_not_a_wave;
  }
  wave.Play();
  wait_for_sound_end();
  if (const auto status = last_sound_status(); !status.error.empty()) {
    std::fprintf(stderr, "wavetool: nothing was played: %s\n", status.error.c_str());
    return exit_no_sound;
  }
  return rc;
}

} // namespace wavetool
