// The progress play writes to a terminal.
#include "play_progress.h"

#include <winmm/format/wave_format.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <variant>

namespace wavetool {
namespace {

// hh:mm:ss.cc, as sox shows times.
std::string clock_text(double seconds) {
  // Working in whole hundredths, rounded down, keeps the fields from disagreeing: 3725.678 s is
  // 372567, shown as 01:02:05.67.
  const auto centis = static_cast<long long>(std::floor(seconds * 100));
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%02lld", centis / 360000, centis / 6000 % 60, centis / 100 % 60,
                centis % 100);
  return text;
}

void say(const std::string& text) {
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
}

} // namespace

play_progress::play_progress(bool quiet) : m_shown(!quiet && isatty(STDERR_FILENO) == 1) {}

void play_progress::start(const std::string& title, const TWave& wave, bool loop) {
  m_loop = loop;
  // One object serves every sound of a command line, so a length left from the sound before must
  // not show for one whose own length cannot be found.
  m_seconds.reset();
  m_start = std::chrono::steady_clock::now();
  if (!m_shown)
    return;
  std::string text = title + ":\n";
  const auto scanned = winmm::scan_wave_image(wave.Image());
  if (const auto* layout = std::get_if<winmm::wave_layout>(&scanned)) {
    const auto& f = layout->format;
    text += "  " + winmm::encoding_text(f) + ", " + std::to_string(f.channels) +
            (f.channels == 1 ? " channel" : " channels") + ", " + std::to_string(f.rate) + " Hz";
    if (f.bits != 0)
      text += ", " + std::to_string(f.bits) + "-bit";
    text += "\n";
    // Without a duration m_seconds stays empty and the time line says "unknown".
    if (const auto duration = winmm::duration_or_reason(*layout); std::holds_alternative<double>(duration))
      m_seconds = std::get<double>(duration);
  }
  if (loop)
    text += "  Looping: Ctrl-C stops it.\n";
  say(text);
  // Written at once, since update comes only with the first tick of the wait.
  write_time_line(false, false);
}

void play_progress::update() {
  if (m_shown)
    write_time_line(false, false);
}

void play_progress::finish(bool played_out) {
  if (m_shown)
    write_time_line(played_out, true);
}

// Each line starts with a carriage return and so overwrites the one before; only the last ends in
// a newline, leaving the cursor free for later messages.
void play_progress::write_time_line(bool played_out, bool last) {
  // This is wall time since start, not a position asked of the player.
  double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
  std::string pass;
  // An empty sound has length 0, which must not reach the division and fmod below.
  if (m_seconds && *m_seconds > 0) {
    if (m_loop) {
      // A 2 s sound looping for 5 s is in pass 3, at 1 s.
      pass = "  pass " + std::to_string(static_cast<long long>(elapsed / *m_seconds) + 1);
      elapsed = std::fmod(elapsed, *m_seconds);
    } else if (played_out || elapsed > *m_seconds) {
      // Wall time can overrun the length, or fall short of it when the sound played out; both show
      // the exact length.
      elapsed = *m_seconds;
    }
  }
  // Spaces after the text wipe what a longer line left.
  say("\r  " + clock_text(elapsed) + " / " + (m_seconds ? clock_text(*m_seconds) : "unknown") + pass + "   " +
      (last ? "\n" : ""));
}

} // namespace wavetool
