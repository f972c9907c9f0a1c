// wavetool play: a sound played through TWave, waiting until it has ended.
#include "commands.h"
#include "play_progress.h"
#include "report.h"
#include "sound_wait.h"
#include "volume_option.h"
#include "wave_files.h"

#include <Wave.h>
#include <winmm/PlaySound.h>

#include <optional>
#include <string>

namespace wavetool {
namespace {

// Plays one sound to its end and turns the outcome into an exit status. run takes the options,
// then hands a form to play_form or loads a WAV file itself; both end in play_and_wait with the
// status gathered so far. An image that TWave rejects still goes to the player, so that status can
// be exit_not_a_wave although sound comes out. A failure of the player or a stop signal overrides
// it.
constexpr std::string_view name = "play";

constexpr const char* help =
    "Usage: wavetool play [--component NAME] [--loop | --once] [-D DEVICE] [-q]\n"
    "                     [--volume GAIN] FILE...\n"
    "\n"
    "Plays each FILE in turn through TWave on ALSA's \"default\" device, waiting until\n"
    "each has ended. A FILE is a WAV file, loaded with LoadFromFile, or a form file\n"
    "(binary or text), read with the form reader: each of its TWave components plays\n"
    "in turn, in the order info lists them, or only the one --component names (case\n"
    "ignored). '-' reads stdin.\n"
    "\n"
    "  --component NAME    the TWave of each form file to play\n"
    "  --loop              play the sound over and over, without a gap, until Ctrl-C\n"
    "                      (which ends wavetool); a TWave whose Loop property is True\n"
    "                      loops without it\n"
    "  --once              play a TWave whose Loop property is True once\n"
    "  -D, --device DEVICE the ALSA PCM to play on, as aplay -D takes it (\"default\",\n"
    "                      \"plughw:1,0\", a PCM of ~/.asoundrc)\n"
    "  -q, --quiet         show no progress\n"
    "  -v, --volume GAIN   scale the sound by GAIN, a factor (0.5 halves it, 2\n"
    "                      doubles it) or decibels with a dB suffix (-6dB, +3dB), as\n"
    "                      sox -v and paplay --volume; above 1 the peaks are clipped,\n"
    "                      never wrapped. It multiplies each TWave's own Volume.\n"
    "When stderr is a terminal, each sound is shown as it plays: where it comes from,\n"
    "its encoding, channels and rate, and the time played against its length. Of\n"
    "--loop and --once, and of a repeated option, the last one given wins.\n"
    "Ctrl-C, SIGTERM or SIGHUP stop the sound and close the device; wavetool then\n"
    "ends by that signal (the shell shows 130, 143 or 129), and later FILEs do not\n"
    "play.\n"
    "\n"
    "What plays, 1 to 8 channels, plain or in WAVE_FORMAT_EXTENSIBLE:\n"
    "  PCM            8-bit unsigned, 16, 24 and 32-bit signed; other bit depths\n"
    "                 (12 in 2 bytes, 20 in 3) by the size of their container\n"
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
    "the player, as TWave.Play does; it exits 1, as does a form whose chosen image\n"
    "is not acceptable (it plays all the same) or whose TWave holds no sound. A file\n"
    "the player plays all the same (RF64 and BW64, a RIFF size too small, the format\n"
    "chunk after the data) gets a warning that TWave refuses it, and exits as it\n"
    "plays. When nothing could be played (no sound device, an encoding the player\n"
    "does not take, or data damaged from the start) the reason goes to stderr and it\n"
    "exits 3. When the data is damaged or cut further on, what comes before plays, a\n"
    "warning says what was skipped, and it exits 0. A file that cannot be opened or\n"
    "read, or a malformed form, exits 2; a wrong command line, a form without the\n"
    "TWave asked for or without any exits 64. A FILE that fails does not stop the\n"
    "others; the exit status is that of the most serious failure.\n";

constexpr option options[] = {{"--component", true}, {"--loop"},  {"--once"},          {"-D", true},
                               {"--device", true},    {"-q"},      {"--quiet"},         {"--volume", true},
                               {"-v", true}};

// How every sound of one command line plays.
struct play_options {
  std::optional<bool> loop; // --loop or --once, whichever came last; else the TWave's Loop
  std::string device;
  double volume = 1; // times each TWave's own Volume
  play_progress* progress = nullptr;
};

// How the player's message for an image it cannot play begins.
constexpr std::string_view player_refused_image = "not a playable wave image";

// The player's message for a -D it does not know points to the list of those it does.
std::string with_device_hint(std::string error) {
  if (error.starts_with("unknown sound device "))
    error += " (see wavetool devices)";
  return error;
}

// Plays and waits; the player's own failure decides over the caller's result. Returns
// 128 + the signal when one stopped the sound, after letting it take its course. Messages
// name the sound as `title`, the progress as `shown_as`.
int play_and_wait(TWave& wave, const std::string& title, const std::string& shown_as, int status,
                  const play_options& how) {
  // Held back only now, so that Ctrl-C still ends a read of stdin at once, and before the
  // player's thread starts, so that it leaves them to the wait.
  stop_signals signals;
  if (!how.device.empty() && !set_sound_device(how.device.c_str())) {
    report(name, "cannot choose the sound device " + how.device);
    return exit_no_sound;
  }
  if (how.loop)
    wave.SetLoop(*how.loop);
  how.progress->start(shown_as, wave, wave.Loop());
  if (how.volume == 1) {
    wave.Play();
  } else if (const auto image = wave.Image(); image.data()) {
    // As TWave::Play, but at the gain asked for times the component's Volume, set before
    // the sound starts: a sound starts at the gain it finds, and a change made after
    // Play came as late as this thread was next scheduled.
    set_sound_volume(how.volume * wave.Volume() / 100);
    PlaySoundA(reinterpret_cast<LPCSTR>(image.data()), nullptr,
               SND_MEMORY | SND_NODEFAULT | SND_ASYNC | (wave.Loop() ? SND_LOOP : 0));
  }
  const int signal_number = signals.wait_for_sound_end([&] { how.progress->update(); });
  const auto played = last_sound_status();
  how.progress->finish(signal_number == 0 && played.error.empty());
  if (signal_number) {
    signals.resend(signal_number);
    return 128 + signal_number; // the signal is handled and wavetool goes on: end as it would
  }
  if (!played.error.empty()) {
    // A file already reported as no wave image that the player refuses too (a text file,
    // say) needs no second message: it ends as an empty file does. A device that fails
    // is still said.
    if (status == exit_not_a_wave && played.error.starts_with(player_refused_image))
      return status;
    report(name, title,
           (played.frames_written ? "playback failed: " : "nothing was played: ") + with_device_hint(played.error));
    return exit_no_sound;
  }
  if (!played.warning.empty())
    report(name, title, "warning: " + played.warning);
  return status;
}

bool ended_by_signal(int status) noexcept { return status > 128; }

// The chosen TWave, or without one each TWave in turn as info lists them; each plays even
// when its image did not parse, as TWave.Play would.
int play_form(const std::string& path, const std::string& component, const play_options& how) {
  const auto form = read_form(path);
  auto waves = waves_in(*form.root);
  if (!component.empty()) {
    TWave* wave = find_wave(waves, component);
    if (!wave) {
      report(name, path, "holds no TWave named " + component);
      return exit_usage;
    }
    waves = {wave};
  }
  if (waves.empty()) {
    report(name, path, "holds no TWave");
    return exit_usage;
  }
  int status = exit_ok;
  for (auto* wave : waves) {
    const auto where = path + ": " + wave->Name();
    if (wave->Image().empty()) {
      report(name, path, wave->Name() + " holds no sound");
      status = worse(status, exit_not_a_wave);
      continue;
    }
    int wave_status = exit_ok;
    if (const auto* failure = form.parse_failure(*wave)) {
      report(name, where, *failure);
      wave_status = exit_not_a_wave;
    }
    warn_if_cut(name, where, *wave, image_use::played);
    const int played = play_and_wait(*wave, waves.size() == 1 ? path : where, where, wave_status, how);
    if (ended_by_signal(played))
      return played;
    status = worse(status, played);
  }
  return status;
}

int play_file(const std::string& path, const std::string& component, const play_options& how) {
  try {
    if (is_form_file(path))
      return play_form(path, component, how);
    TWave wave(nullptr);
    const int status = load_wave_file(wave, path, name, image_use::played);
    return play_and_wait(wave, path, path, status, how);
  } catch (const std::exception& e) {
    return report_failure(name, path, e);
  }
}

// -D and --device are one option under two names; the last given wins.
std::string device_option(const command_line& line) {
  const auto given = line.last_of({"-D", "--device"});
  if (given.empty())
    return {};
  auto device = line.value(given);
  if (device.empty())
    throw usage_error("option '" + std::string(given) + "' needs a device name");
  return device;
}

int run(const command_line& line) {
  if (line.operands.empty())
    throw usage_error("no FILE given");
  const std::string component = line.value("--component");
  if (!component.empty())
    for (const auto& path : line.operands)
      if (!is_form_file(path))
        throw usage_error("--component is for form files; " + path + " is not one");
  play_progress progress(line.has("-q") || line.has("--quiet"));
  const auto volume_given = line.last_of({"--volume", "-v"});
  play_options how{{}, device_option(line), volume_given.empty() ? 1.0 : parse_volume(line.value(volume_given)),
                   &progress};
  if (const auto looping = line.last_of({"--loop", "--once"}); !looping.empty())
    how.loop = looping == "--loop";
  int status = exit_ok;
  for (const auto& path : line.operands) {
    const int played = play_file(path, component, how);
    if (ended_by_signal(played))
      return played;
    status = worse(status, played);
  }
  return status;
}

} // namespace

const command play_command{name, help, options, run};

} // namespace wavetool
