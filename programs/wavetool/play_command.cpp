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

constexpr const char* play_help = "Usage: wavetool play FILE [--component NAME]\n"
                                  "\n"
                                  "Plays a sound once through TWave on ALSA's \"default\" device and waits until it\n"
                                  "has ended. FILE is a WAV file, loaded with LoadFromFile, or a form file (binary or\n"
                                  "text), read with the form reader; then the TWave named by --component plays, by\n"
                                  "default the first TWave in the form.\n"
                                  "\n"
                                  "The player takes PCM 8-bit unsigned, 16, 24 (packed) and 32-bit signed, and 32 and\n"
                                  "64-bit float samples, plain or in WAVE_FORMAT_EXTENSIBLE, 1 to 8 channels.\n"
                                  "\n"
                                  "A WAV file that TWave does not accept is reported on stderr and still handed to\n"
                                  "the player, as TWave.Play does; it exits 1, as does a form whose image is not\n"
                                  "acceptable or whose TWave holds no sound. When nothing could be played (no sound\n"
                                  "device, or an encoding the player does not take) the reason goes to stderr and it\n"
                                  "exits 3. A file that cannot be opened or read, or a malformed form, exits 2; a\n"
                                  "wrong command line or an unknown component exits 64.\n";

int usage_error(const std::string& message) { return wavetool::usage_error("play", play_help, message); }

// Plays and waits; the player's own failure decides over the caller's result.
int play_and_wait(TWave& wave, int rc) {
  wave.Play();
  wait_for_sound_end();
  if (const auto status = last_sound_status(); !status.error.empty()) {
    std::fprintf(stderr, "wavetool: nothing was played: %s\n", status.error.c_str());
    return exit_no_sound;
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
