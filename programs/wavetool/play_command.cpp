// wavetool play: a sound played through TWave, waiting until it has ended.
#include "commands.h"
#include "wave_files.h"

#include <Wave.h>
#include <winmm/PlaySound.h>

#include <cstdio>
#include <memory>
#include <string>

namespace wavetool {
namespace {

constexpr const char* play_help =
    "Usage: wavetool play FILE [--component NAME]\n"
    "\n"
    "Plays a sound once through TWave on ALSA's \"default\" device and waits until it\n"
    "has ended. FILE is a WAV file, loaded with LoadFromFile, or a form file (binary or\n"
    "text), read with the form reader; then the TWave named by --component plays, by\n"
    "default the first TWave in the form.\n"
    "\n"
    "What plays, 1 to 8 channels, plain or in WAVE_FORMAT_EXTENSIBLE:\n"
    "  PCM            8-bit unsigned, 16, 24 and 32-bit signed; other bit depths (12 in\n"
    "                 2 bytes, 20 in 3) by the size of their container\n"
    "  IEEE float     32 and 64-bit\n"
    "  µ-law, A-law   G.711, 8-bit\n"
    "  IMA ADPCM      4-bit, as written by sox, ffmpeg and others\n"
    "  Microsoft ADPCM  4-bit, with the format's own coefficient table\n"
    "  GSM 6.10       mono, 65-byte blocks, through libgsm\n"
    "  MPEG audio     layers 1, 2 and 3 (MP3), through libmpg123\n"
    "5.1 and 7.1 sound from the speakers their channel mask (or the usual layout) names.\n"
    "\n"
    "A WAV file that TWave does not accept is reported on stderr and still handed to\n"
    "the player, as TWave.Play does; it exits 1, as does a form whose image is not\n"
    "acceptable or whose TWave holds no sound. When nothing could be played (no sound\n"
    "device, an encoding the player does not take, or data damaged from the start) the\n"
    "reason goes to stderr and it exits 3. When the data is damaged or cut further on,\n"
    "what comes before plays, a warning says what was skipped, and it exits 0. A file\n"
    "that cannot be opened or read, or a malformed form, exits 2; a wrong command line or\n"
    "an unknown component exits 64.\n";

int usage_error(const std::string& message) { return wavetool::usage_error("play", play_help, message); }

// Plays and waits; the player's own failure decides over the caller's result.
int play_and_wait(TWave& wave, int rc) {
  wave.Play();
  wait_for_sound_end();
  if (const auto status = last_sound_status(); !status.error.empty()) {
    std::fprintf(stderr, "wavetool: nothing was played: %s\n", status.error.c_str());
    return exit_no_sound;
  } else if (!status.warning.empty()) {
    std::fprintf(stderr, "wavetool: warning: %s\n", status.warning.c_str());
  }
  return rc;
}

int play_form(const std::string& path, const std::string& component) {
  const auto root = read_form(path, "play");
  if (!root)
    return exit_not_a_wave;
  TWave* wave = nullptr;
  for (auto* w : waves_in(*root))
    if (!wave && (component.empty() || w->Name() == component))
      wave = w;
  if (!wave)
    return usage_error(path + (component.empty() ? " holds no TWave" : " holds no TWave named " + component));
  if (wave->Image().empty()) {
    std::fprintf(stderr, "wavetool play: %s holds no sound\n", wave->Name().c_str());
    return exit_not_a_wave;
  }
  return play_and_wait(*wave, exit_ok);
}

} // namespace

int run_play(args a) {
  std::string path, component;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] == "--help" || a[i] == "-h") {
      std::fputs(play_help, stdout);
      return exit_ok;
    }
    if (a[i] == "--component") {
      if (i + 1 == a.size())
        return usage_error("--component needs a value");
      component = a[++i];
    } else if (a[i].starts_with("-") || !path.empty()) {
      return usage_error("unexpected argument " + std::string(a[i]));
    } else {
      path = a[i];
    }
  }
  if (path.empty())
    return usage_error("FILE is required");
  if (is_form_file(path))
    return play_form(path, component);
  if (!component.empty())
    return usage_error("--component is for form files; " + path + " is not one");

  TWave wave(nullptr);
  const int rc = load_wave_file(wave, path);
  return play_and_wait(wave, rc);
}

} // namespace wavetool
