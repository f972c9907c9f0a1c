// wavetool play: a sound played through TWave, waiting until it has ended.
#include "commands.h"
#include "report.h"
#include "sound_wait.h"
#include "wave_files.h"

#include <Wave.h>
#include <winmm/PlaySound.h>

#include <memory>
#include <string>

namespace wavetool {
namespace {

constexpr std::string_view name = "play";

constexpr const char* help =
    "Usage: wavetool play FILE [--component NAME] [--loop] [-D DEVICE]\n"
    "\n"
    "Plays a sound once through TWave on ALSA's \"default\" device and waits until it\n"
    "has ended. FILE is a WAV file, loaded with LoadFromFile, or a form file (binary or\n"
    "text), read with the form reader; then the TWave named by --component (case\n"
    "ignored) plays, by default the first TWave in the form. '-' reads stdin.\n"
    "\n"
    "  --component NAME    the TWave of a form file to play\n"
    "  --loop              play the sound over and over, without a gap, until Ctrl-C;\n"
    "                      a TWave whose Loop property is True loops without it\n"
    "  -D, --device DEVICE the ALSA PCM to play on, as aplay -D takes it (\"default\",\n"
    "                      \"plughw:1,0\", a PCM of ~/.asoundrc)\n"
    "Ctrl-C, SIGTERM or SIGHUP stop the sound and close the device; wavetool then ends\n"
    "by that signal (the shell shows 130, 143 or 129).\n"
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
    "5.0, 5.1, 6.1 and 7.1 sound from the speakers their channel mask (or the usual\n"
    "layout) names.\n"
    "\n"
    "A WAV file that TWave does not accept is reported on stderr and still handed to\n"
    "the player, as TWave.Play does; it exits 1, as does a form whose chosen image is\n"
    "not acceptable (it plays all the same) or whose TWave holds no sound. When nothing\n"
    "could be played (no sound device, an encoding the player does not take, or data\n"
    "damaged from the start) the reason goes to stderr and it exits 3. When the data is\n"
    "damaged or cut further on, what comes before plays, a warning says what was\n"
    "skipped, and it exits 0. A file that cannot be opened or read, or a malformed form,\n"
    "exits 2; a wrong command line or an unknown component exits 64.\n";

constexpr option options[] = {{"--component", true}, {"--loop"}, {"-D", true}, {"--device", true}};

struct play_options {
  bool loop = false;
  std::string device;
};

// Plays and waits; the player's own failure decides over the caller's result.
int play_and_wait(TWave& wave, const std::string& path, int status, const play_options& how) {
  // Held back only now, so that Ctrl-C still ends a read of stdin at once, and before the
  // player's thread starts, so that it leaves them to the wait.
  stop_signals signals;
  if (!how.device.empty() && !set_sound_device(how.device.c_str())) {
    report(name, "cannot choose the sound device " + how.device);
    return exit_no_sound;
  }
  if (how.loop)
    wave.SetLoop(true);
  wave.Play();
  if (const int signal_number = signals.wait_for_sound_end()) {
    signals.resend(signal_number);
    return 128 + signal_number; // the signal is handled and wavetool goes on: end as it would
  }
  if (const auto played = last_sound_status(); !played.error.empty()) {
    // The player's "unknown sound device NAME" points to the list of those it knows.
    const std::string hint = played.error.starts_with("unknown sound device ") ? " (see wavetool devices)" : "";
    report(name, path, (played.frames_written ? "playback failed: " : "nothing was played: ") + played.error + hint);
    return exit_no_sound;
  } else if (!played.warning.empty()) {
    report(name, path, "warning: " + played.warning);
  }
  return status;
}

// The chosen TWave plays even when its image did not parse, as TWave.Play would.
int play_form(const std::string& path, const std::string& component, const play_options& how) {
  const auto form = read_form(path);
  const auto waves = waves_in(*form.root);
  TWave* wave = component.empty() ? (waves.empty() ? nullptr : waves[0]) : find_wave(waves, component);
  if (!wave)
    throw usage_error(path + (component.empty() ? " holds no TWave" : " holds no TWave named " + component));
  if (wave->Image().empty()) {
    report(name, path, wave->Name() + " holds no sound");
    return exit_not_a_wave;
  }
  int status = exit_ok;
  if (const auto* failure = form.parse_failure(*wave)) {
    report(name, path, wave->Name() + ": " + *failure);
    status = exit_not_a_wave;
  }
  warn_if_cut(name, path + ": " + wave->Name(), *wave);
  return play_and_wait(*wave, path, status, how);
}

// -D and --device are one option under two names.
std::string device_option(const command_line& line) {
  if (line.has("-D") && line.has("--device"))
    throw usage_error("options '-D' and '--device' are the same; give one");
  const char* given = line.has("-D") ? "-D" : "--device";
  auto device = line.value(given);
  if (line.has(given) && device.empty())
    throw usage_error("option '" + std::string(given) + "' needs a device name");
  return device;
}

int run(const command_line& line) {
  if (line.operands.size() != 1)
    throw usage_error(line.operands.empty() ? "no FILE given" : "one FILE only, not " + line.operands[1]);
  const auto& path = line.operands[0];
  const std::string component = line.value("--component");
  const play_options how{line.has("--loop"), device_option(line)};
  if (is_form_file(path))
    return play_form(path, component, how);
  if (!component.empty())
    throw usage_error("--component is for form files; " + path + " is not one");
  TWave wave(nullptr);
  const int status = load_wave_file(wave, path, name);
  return play_and_wait(wave, path, status, how);
}

} // namespace

const command play_command{name, help, options, run};

} // namespace wavetool
